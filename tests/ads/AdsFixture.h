// The main scene with its adverts and consent, against the local ad network and consent service, on a
// reachable network.
#pragma once

#include <string>
#include <vector>

#include "ads/AdMob_Manager.h"
#include "platform/engine/Application.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "scene/MainSceneFixture.h"

namespace testing_support {

// Sets up the main scene through its base fixture and then reports a network reachable over the
// local area. Tests boot the scene themselves, wait on AdsReady, and then read the advert manager,
// the recorded ad requests and the active screen through the short accessors.
class Ads : public MainSceneFixture {
protected:
    void SetUp() override {
        MainSceneFixture::SetUp();
        engine::Application::SetReachabilityProvider(
            [] { return engine::NetworkReachability::ReachableViaLocalAreaNetwork; });
    }
    static AdMob_Manager& Manager() { return *AdMob_Manager::instance; }
    static engine::LocalAdNetwork& Network() { return engine::LocalAdNetwork::Get(); }
    // Keeps the order of the requests and repeated units, so tests can check retries as well as
    // first requests.
    static std::vector<std::string> UnitsAsked(engine::AdNetwork::Format format) {
        std::vector<std::string> units;
        for (const auto& request : Network().requests())
            if (request.format == format) units.push_back(request.adUnitId);
        return units;
    }
    static Screen Active() { return ScreenManager::instance->activeScreen; }
    bool AdsReady() {
        return RunUntil([] { return AdMob_Manager::instance->isAdMobInitialized; }, 3);
    }
};

}  // namespace testing_support
