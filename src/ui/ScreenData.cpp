/*
 * Turns one screen on or off together with what is tied to it. Show sets the shared top bar,
 * activates the objects, runs the callbacks and applies the banner rule last; Hide deactivates the
 * objects, runs its own callbacks and then drops one entry from the manager's list. Adding the
 * entry is left to ScreenManager::SetScreen, after Show returns. The manager and the ads may be
 * absent, and the steps that need them are then skipped.
 */
#include "ui/ScreenData.h"

#include <algorithm>

#include "ads/AdMob_Manager.h"
#include "core/GameManager.h"
#include "services/FirebaseAnalyticsManager.h"

using ScreenType = ScreenManager::ScreenType;
using SmartAdPositions = ScreenManager::SmartAdPositions;

namespace {

bool IsReloadingUI() {
    return GameManager::Instance && GameManager::Instance->isReloadingUI;
}

}  // namespace

void ScreenData::SetObjectsActive(bool active) const {
    if (screenObj) screenObj->SetActive(active);
    for (const auto& linked : linkedObjects) {
        if (linked) linked->SetActive(active);
    }
}

void ScreenData::Show(bool allowAdMobBanner) {
    ScreenManager* manager = ScreenManager::instance;
    const bool reloading = IsReloadingUI();
    if (!reloading) FirebaseAnalyticsManager::LogScreen(analyticsScreenName);
    if (manager) {
        if (menuTopBarType != ScreenManager::MenuTopBarMode::Unchanged) {
            manager->SetMenuTopBarActive(menuTopBarType == ScreenManager::MenuTopBarMode::ForceShow);
        }
        // The bar's mode has to be applied first, because this call does nothing while the bar is
        // inactive.
        manager->SetMenuTopBarBackButtonActive(!forceHideBackButton);
    }
    SetObjectsActive(true);
    // Read before the callbacks run, since one of them may open or close the Backscreen and change
    // the answer.
    const bool backscreenOpen = manager && manager->IsScreenActive(ScreenType::Backscreen);
    if (reloading) return;
    // By index: a callback may switch screens, but the list itself stays as the scene built it.
    for (size_t i = 0; i < linkedEvents.size(); ++i) {
        if (linkedEvents[i]) linkedEvents[i]();
    }
    ApplyBannerRule(allowAdMobBanner, backscreenOpen);
}

ScreenData::BannerAction ScreenData::DecideBanner(SmartAdPositions rule, bool allowAdMobBanner,
                                                  bool backscreenOpen) {
    // Tested first, so a disallowed banner hides even when the rule is Unchanged or the Backscreen
    // is open.
    if (!allowAdMobBanner || rule == SmartAdPositions::None) return BannerAction::Hide;
    if (rule == SmartAdPositions::Unchanged || backscreenOpen) return BannerAction::Leave;
    return rule == SmartAdPositions::Top ? BannerAction::ShowTop : BannerAction::ShowBottom;
}

void ScreenData::ApplyBannerRule(bool allowAdMobBanner, bool backscreenOpen) const {
    AdMob_Manager* ads = AdMob_Manager::instance;
    if (!ads) return;
    switch (DecideBanner(adMobSmartBannerType, allowAdMobBanner, backscreenOpen)) {
        case BannerAction::Leave:
            break;
        case BannerAction::ShowTop:
            ads->LoadBannerAd(AdMob_Manager::AdSize::SmartBanner, AdMob_Manager::AdPosition::Top, true, 0);
            break;
        case BannerAction::ShowBottom:
            ads->LoadBannerAd(AdMob_Manager::AdSize::SmartBanner, AdMob_Manager::AdPosition::Bottom, true, 0);
            break;
        case BannerAction::Hide:
            ads->HideBannerAd(false);
            break;
    }
}

void ScreenData::Hide() {
    SetObjectsActive(false);
    for (size_t i = 0; i < linkedHideEvents.size(); ++i) {
        if (linkedHideEvents[i]) linkedHideEvents[i]();
    }
    ScreenManager* manager = ScreenManager::instance;
    if (!manager) return;
    auto& open = manager->activeScreens;
    const auto last = std::find(open.rbegin(), open.rend(), type);
    // The base() of a reverse iterator lies one past its element, hence the extra step. In
    // {Ingame, Pause, Ingame} with type Ingame, both last and next(last).base() mean index 2, so
    // the newest entry goes and the older one stays.
    if (last != open.rend()) open.erase(std::next(last).base());
}
