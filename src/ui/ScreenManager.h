// The screens of the interface: switching them, the stack of open screens (the last entry is the
// topmost), which screen shows, the shared menu top bar, the banner rule per screen, the back key as
// one navigation step per screen, and the margin that keeps the interface clear of a display cut-out.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace engine {
class Panel;
}

class ScreenData;

class ScreenManager : public engine::Component {
public:
    // The numbers are stored in scene data.
    enum class ScreenType : int32_t {
        Loading = 0,
        Ingame = 1,
        Pause = 2,
        Backscreen = 3,
        OutOfFuel = 4,
        RiderSelect = 5,
        BikeSelect = 6,
        BikeCustomise = 7,
        LevelSelect = 8,
        ControlSelect = 9,
        AdPersonalisation = 10,
        Rating = 13,
        Unknown = 14,
    };
    // Where the smart banner goes while a screen shows.
    enum class SmartAdPositions : int32_t { None = 0, Unchanged = 1, Top = 2, Bottom = 3 };
    enum class MenuTopBarMode : int32_t { ForceHide = 0, ForceShow = 1, Unchanged = 2 };

    // The largest share of the screen width kept clear on each side for a cut-out.
    static constexpr float MaxNotchMargin = 0.3f;

    static inline ScreenManager* instance = nullptr;

    ScreenManager();
    ~ScreenManager() override;

    // ---- scene data
    // The menus' shared top bar and its back button.
    engine::Handle<engine::GameObject> menuTopBar;
    engine::Handle<engine::GameObject> menuTopBarBackButton;
    // Every screen of the game.
    std::vector<ScreenData> screens;
    // Narrowed on both sides on the first frame to keep clear of a display cut-out.
    engine::Handle<engine::Panel> notchAdjustmentPanel;
    bool debugLogging = false;

    // ---- state
    // The open screens, oldest first; the same type may stand in it more than once.
    std::vector<ScreenType> activeScreens;
    // The screen switched to last; readable and writable.
    ScreenType activeScreen = ScreenType::Loading;
    // The screen active before the current one, when that screen's back button leads to it.
    ScreenType lastScreen = ScreenType::Loading;
    bool isIngameCheckDirty = true;
    bool lastIsIngameCheck = false;

    // ---- switching
    // Switches to `type`, on top of the open screens or (closeOthers) after hiding them all.
    void SetScreen(ScreenType type, bool closeOthers, bool useDefaultAdMobBannerState);
    // Closes one screen; the screen then on top becomes active and is shown again.
    void HideScreen(ScreenType type);
    void HideAllActiveScreens();
    // One back-navigation step from the active screen.
    void Back();

    // ---- queries
    // The first record of `type`, or nullptr.
    ScreenData* GetScreenByType(ScreenType type);
    bool IsScreenActive(ScreenType type) const;
    bool IsScreenTopmostActive(ScreenType type) const { return type == activeScreen; }
    // The banner rule of the topmost open screen; Unchanged when none is open.
    SmartAdPositions GetActiveScreenAdState();
    // The active screen is the in-game screen; cached between switches.
    bool IsIngame();

    // ---- the menu top bar (its back button is only touched while the bar shows)
    void SetMenuTopBarActive(bool wantActive);
    void SetMenuTopBarBackButtonActive(bool wantActive);

    // The cut-out margin for a safe area and screen width in pixels: the larger side inset as a
    // share of the width, limited to 0 .. MaxNotchMargin.
    static float NotchMargin(float safeAreaX, float safeAreaWidth, float screenWidth);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void RememberLastScreen();
    void ApplyNotchMargin();
};
