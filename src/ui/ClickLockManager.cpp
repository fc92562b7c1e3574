/*
 * Stacks click locks behind one overlay: a show pushes a lock, sets the text, background and skip
 * button, then hides the active banner, while a hide pops the top lock and settles what stays on
 * screen. Update runs the skip timers, and a focus or pause change starts them again. Showing and
 * hiding share the banner depth and flag, so a show needs its own hide unless a later show closes
 * all previous locks.
 */
#include "ui/ClickLockManager.h"

#include <algorithm>

#include "ads/AdMob_Manager.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "ui/MessagePopupManager.h"

namespace {

// A slot below zero or past the end of the list counts as no wanted banner, which keeps the index
// in range.
bool ActiveBannerWanted(const AdMob_Manager& ads) {
    const int slot = ads.activeBannerRefId;
    return slot >= 0 && slot < static_cast<int>(ads.bannerWantedVisible.size()) &&
           ads.bannerWantedVisible[slot];
}

}  // namespace

void ClickLockManager::Awake() {
    core::ClaimInstance(Instance, this);
}

void ClickLockManager::OnDestroy() {
    core::ReleaseInstance(Instance, this);
}

void ClickLockManager::SetSkipVisible(bool visible) {
    if (skipOverlay) skipOverlay->SetActive(visible);
}

void ClickLockManager::ShowClickLock(const std::string& message, bool showSkipAfterTime,
                                     bool closeAllPrevious, bool instantlyShowSkip, bool silentSkip,
                                     bool opaqueBackground) {
    // Dropped locks get no hide of their own, so their share of the banner depth goes with them; a
    // leftover count would stop the last hide from giving the banner back.
    if (closeAllPrevious) {
        activeClickLocks.clear();
        adMobBannerHideDepth = 0;
    }
    activeClickLocks.push_back({message, showSkipAfterTime, silentSkip, 0});
    if (centerText) centerText->SetText(message);
    if (background) background->SetAlpha(opaqueBackground ? 1.0f : TranslucentBackgroundAlpha);
    SetSkipVisible(instantlyShowSkip);
    if (container) container->SetActive(true);
    isVisible = true;
    engine::Log::Debug(debugLogging, "ClickLockManager: lock {} shown: {}", activeClickLocks.size(), message);
    HideBannerWhileLocked();
}

void ClickLockManager::HideBannerWhileLocked() {
    AdMob_Manager* ads = AdMob_Manager::instance;
    wasAdMobBannerVisible = ads && ActiveBannerWanted(*ads);
    if (!wasAdMobBannerVisible) return;
    ++adMobBannerHideDepth;
    ads->HideBannerAd(true);
}

void ClickLockManager::HideClickLock() {
    if (!activeClickLocks.empty()) activeClickLocks.pop_back();
    if (activeClickLocks.empty()) {
        SetSkipVisible(false);
        if (container) container->SetActive(false);
        isVisible = false;
    } else {
        // The centre text keeps the last message shown.
        const ActiveClickLockStorage& top = activeClickLocks.back();
        // Covered locks keep counting: one covered at 15 seconds and uncovered 6 seconds later
        // stands at 21, so its skip button shows at once.
        SetSkipVisible(top.showSkipAfterTime && top.visibleTime >= SkipAfterSeconds);
    }
    engine::Log::Debug(debugLogging, "ClickLockManager: lock hidden, {} left", activeClickLocks.size());
    // The depth is read before it drops. If two locks each hid the banner, the first hide passes 2
    // and leaves it hidden, and the second passes 1 and shows it again.
    const int depthBeforeHide = adMobBannerHideDepth;
    adMobBannerHideDepth = std::max(0, adMobBannerHideDepth - 1);
    GiveBannerBack(depthBeforeHide);
}

void ClickLockManager::GiveBannerBack(int depthBeforeHide) {
    if (depthBeforeHide > 1 || !wasAdMobBannerVisible) return;
    if (AdMob_Manager* ads = AdMob_Manager::instance) ads->ShowBannerAd(ads->activeBannerRefId, false);
}

void ClickLockManager::SkipClickLock() {
    if (activeClickLocks.empty()) return;
    if (!activeClickLocks.back().silentSkip && MessagePopupManager::Instance) {
        MessagePopupManager::Instance->ShowMessage(
            "Something went wrong!",
            "We were unable to complete your request!\n\n[FFFF00][sup]Try restarting the app or try again "
            "later.[/sup][-]");
    }
    HideClickLock();
}

void ClickLockManager::Update() {
    if (!isVisible || !appInFocus || appIsPaused) return;
    bool skipDue = false;
    for (ActiveClickLockStorage& lock : activeClickLocks) {
        if (!lock.showSkipAfterTime) continue;
        // Unscaled time keeps the skip timer running even when the game's time scale is 0.
        lock.visibleTime += engine::Time::unscaledDeltaTime();
        skipDue = skipDue || lock.visibleTime >= SkipAfterSeconds;
    }
    if (skipDue) SetSkipVisible(true);
}

void ClickLockManager::ResetTimer() {
    for (ActiveClickLockStorage& lock : activeClickLocks) lock.visibleTime = 0;
    SetSkipVisible(false);
}

void ClickLockManager::OnApplicationFocus(bool hasFocus) {
    appInFocus = hasFocus;
    ResetTimer();
}

void ClickLockManager::OnApplicationPause(bool paused) {
    appIsPaused = paused;
    ResetTimer();
}
