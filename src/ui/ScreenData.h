// One screen of the interface: its root object, the objects and callbacks that go with it, and its
// rules for the menu top bar and the banner ad. Every value is scene data; ScreenManager shows and
// hides screens through Show and Hide.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "ui/ScreenManager.h"

class ScreenData {
public:
    using Callback = std::function<void()>;
    // What showing a screen does to the banner ad.
    enum class BannerAction { Leave, ShowTop, ShowBottom, Hide };

    // The screen this record describes; the manager uses the first record of each type.
    ScreenManager::ScreenType type = ScreenManager::ScreenType::Unknown;
    // Logged as a screen view each time the screen shows (not during a UI reload).
    std::string analyticsScreenName;
    // The top bar's back button hides while this screen shows.
    bool forceHideBackButton = false;
    // When another screen replaces this one, this one becomes the manager's lastScreen.
    bool backButtonLeadsToScreen = false;
    // The screen's root, shown and hidden with it.
    engine::Handle<engine::GameObject> screenObj;
    // Shown and hidden with the screen, in list order.
    std::vector<engine::Handle<engine::GameObject>> linkedObjects;
    // Run in order each time the screen shows (not during a UI reload) and each time it hides.
    std::vector<Callback> linkedEvents;
    std::vector<Callback> linkedHideEvents;
    ScreenManager::SmartAdPositions adMobSmartBannerType = ScreenManager::SmartAdPositions::None;
    ScreenManager::MenuTopBarMode menuTopBarType = ScreenManager::MenuTopBarMode::Unchanged;

    // Shows the screen; `allowAdMobBanner` lets its banner rule run (otherwise the banner hides).
    void Show(bool allowAdMobBanner);
    // Hides the screen and takes its last entry off the manager's list of open screens.
    void Hide();

    // The banner rule: a screen allowed a banner shows it at its place, leaves it alone (rule
    // Unchanged, or the quit screen open over the others) or, like a screen with rule None or one not
    // allowed a banner, hides it.
    static BannerAction DecideBanner(ScreenManager::SmartAdPositions rule, bool allowAdMobBanner,
                                     bool backscreenOpen);

private:
    void ApplyBannerRule(bool allowAdMobBanner, bool backscreenOpen) const;
    void SetObjectsActive(bool active) const;
};
