/*
 * Sizes one strip of the interface from the screen height and decides whether its placeholder is
 * visible. Each enable measures the screen, moves the strip's inner anchor, sets the placeholder
 * from slot 0's state and then listens for banner events; disabling hides the placeholder and
 * stops listening. The banner events only hide the placeholder, so it can come back no earlier
 * than the next enable.
 */
#include "ads/SmartBannerFenraSizeMatch.h"

#include <algorithm>

#include "core/GameManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/widgets/Widget.h"

namespace {

using AdPosition = AdMob_Manager::AdPosition;

bool IsTvBuild() {
    return GameManager::Instance && GameManager::Instance->IsAndroidTVBuild;
}

// No banner can come: the strip would only ever hold the placeholder.
bool AdvertsSwitchedOff() {
    return !AdMob_Manager::instance || !AdMob_Manager::instance->enableAdMob;
}

// Either flag is enough: a banner that is loaded or one that is on screen. Both lists must have an
// entry before slot 0 is read.
bool SlotZeroHasBanner() {
    const AdMob_Manager* ads = AdMob_Manager::instance;
    if (!ads || ads->bannerIsReady.empty() || ads->bannerIsVisible.empty()) return false;
    return ads->bannerIsReady[0] || ads->bannerIsVisible[0];
}

}  // namespace

// At 400 dp, 15 % is 60 dp and the result is 0.15. At 800 dp, 120 is cut to 90, giving 0.1125; at
// 300 dp, 45 is raised to 50, giving about 0.167. The early return avoids dividing by zero.
float SmartBannerFenraSizeMatch::BannerHeightFraction(float screenHeightDp) {
    if (screenHeightDp <= 0) return 0;
    const float bannerDp = std::clamp(screenHeightDp * 0.15f, 50.0f, 90.0f);
    return bannerDp / screenHeightDp;
}

void SmartBannerFenraSizeMatch::Awake() {
    if (adPosition != AdPosition::Top && adPosition != AdPosition::Bottom) {
        engine::Log::Error(
            "Invalid smart banner ad position for Fenra size match! Must be either top or bottom");
        adPosition = AdPosition::Top;
    }
    TakeScreenSize();
}

// Without an ad manager there is no density to convert with and pixels are stored, but OnEnable
// then collapses the strip and does not use them.
void SmartBannerFenraSizeMatch::TakeScreenSize() {
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    if (const AdMob_Manager* ads = AdMob_Manager::instance)
        scrSize = {ads->PxToDp(width), ads->PxToDp(height)};
    else
        scrSize = {width, height};
}

void SmartBannerFenraSizeMatch::OnEnable() {
    // Returns before subscribing, so the later Unsubscribe finds its flag false and does nothing.
    if (IsTvBuild() || AdvertsSwitchedOff()) {
        SetStripHeight(0);
        HidePlaceholder();
        return;
    }
    // Again at every enable: the window may have been resized, and the ad manager reads the density
    // only on its first frame.
    TakeScreenSize();
    SetStripHeight(BannerHeightFraction(scrSize.y));
    if (engine::GameObject* placeholder = offlineAd.get()) placeholder->SetActive(!SlotZeroHasBanner());
    Subscribe();
}

void SmartBannerFenraSizeMatch::OnDisable() {
    HidePlaceholder();
    Unsubscribe();
}

// Anchors count from the bottom edge: a fraction of 0.1 puts a bottom strip's top at 0.1 and a top
// strip's bottom at 0.9. Zero brings both sides together at the screen edge.
void SmartBannerFenraSizeMatch::SetStripHeight(float fraction) {
    engine::Widget* strip = selfWidget.get();
    if (!strip) return;
    if (adPosition == AdPosition::Bottom)
        strip->topAnchor.relative = fraction;
    else
        strip->bottomAnchor.relative = 1 - fraction;
    strip->ResetAndUpdateAnchors();
}

void SmartBannerFenraSizeMatch::Subscribe() {
    // A second subscription would overwrite the tokens and leave the first pair of listeners
    // impossible to remove.
    if (isSubscribedToEvents) return;
    readyToken_ = AdMob_Manager::OnBannerAdReady.Add([this] { HidePlaceholder(); });
    shownToken_ = AdMob_Manager::OnBannerAdShown.Add([this] { HidePlaceholder(); });
    isSubscribedToEvents = true;
}

void SmartBannerFenraSizeMatch::Unsubscribe() {
    if (!isSubscribedToEvents) return;
    AdMob_Manager::OnBannerAdReady.Remove(readyToken_);
    AdMob_Manager::OnBannerAdShown.Remove(shownToken_);
    isSubscribedToEvents = false;
}

void SmartBannerFenraSizeMatch::HidePlaceholder() {
    if (engine::GameObject* placeholder = offlineAd.get()) placeholder->SetActive(false);
}
