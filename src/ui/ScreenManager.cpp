/*
 * Keeps the list of open screens and the active screen in step while screens are stacked, replaced
 * and closed. SetScreen finds the record, notes the screen being left, hides the open ones if
 * asked, lets the record show itself and then appends its type; ScreenData::Hide takes entries off
 * that same list through the static instance. HideScreen shows again whatever is then on top, and
 * Back turns the active screen into one step, some of them handed to GameManager. Separately,
 * Start fits one panel to the display's safe area.
 */
#include "ui/ScreenManager.h"

#include <algorithm>

#include "core/AccelerometerManager.h"
#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Screen.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WidgetRoot.h"
#include "promo/IAS_Manager.h"
#include "services/VanticCore.h"
#include "ui/ScreenData.h"

using ScreenType = ScreenManager::ScreenType;

ScreenManager::ScreenManager() = default;
ScreenManager::~ScreenManager() = default;

void ScreenManager::Awake() {
    core::ClaimInstance(instance, this);
}

void ScreenManager::Start() {
    ApplyNotchMargin();
}

void ScreenManager::OnDestroy() {
    core::ReleaseInstance(instance, this);
}

// ---- switching ------------------------------------------------------------------------------------

void ScreenManager::RememberLastScreen() {
    // Reads activeScreen as the screen being left, so callers must run this before they assign the
    // new one.
    const ScreenData* current = GetScreenByType(activeScreen);
    if (current && current->backButtonLeadsToScreen) lastScreen = activeScreen;
}

void ScreenManager::SetScreen(ScreenType type, bool closeOthers, bool useDefaultAdMobBannerState) {
    ScreenData* screen = GetScreenByType(type);
    if (!screen) {
        // Switching to a screen that does not exist would leave an entry nothing can close.
        engine::Log::Warning("ScreenManager: no screen of type {} in the scene; not switching",
                             static_cast<int>(type));
        return;
    }
    engine::Log::Debug(debugLogging, "ScreenManager: SetScreen {} (close others: {})", static_cast<int>(type),
                       closeOthers);
    RememberLastScreen();
    activeScreen = type;
    // Hiding comes before showing: if the requested screen is itself open, or shares linked
    // objects with an open one, the other order would leave those objects hidden.
    if (closeOthers) HideAllActiveScreens();
    screen->Show(useDefaultAdMobBannerState);
    // Added only after Show, so a Backscreen opened for the first time does not yet count as open
    // when its own banner rule is decided.
    activeScreens.push_back(type);
    isIngameCheckDirty = true;
}

void ScreenManager::HideScreen(ScreenType type) {
    if (!IsScreenActive(type)) return;
    if (ScreenData* screen = GetScreenByType(type)) screen->Hide();
    // With {Ingame, Pause}, hiding Pause leaves {Ingame}: Ingame becomes active and goes through
    // the whole of Show again, callbacks included. If the list is now empty, activeScreen keeps
    // its old value.
    if (!activeScreens.empty()) {
        const ScreenType top = activeScreens.back();
        RememberLastScreen();
        activeScreen = top;
        if (ScreenData* topScreen = GetScreenByType(top)) topScreen->Show(true);
    }
    isIngameCheckDirty = true;
}

void ScreenManager::HideAllActiveScreens() {
    // Hiding takes entries off the list, so walk a copy, oldest first.
    const std::vector<ScreenType> open = activeScreens;
    for (ScreenType type : open) {
        // Each Hide removes one entry, so a type that stands in the list twice is hidden twice and
        // both entries go.
        if (ScreenData* screen = GetScreenByType(type)) screen->Hide();
    }
}

void ScreenManager::Back() {
    GameManager* game = GameManager::Instance;
    // The step depends on activeScreen alone; neither lastScreen nor the order of the open list is
    // consulted. Ingame and Pause lead to each other, so two steps from play return to play.
    switch (activeScreen) {
        case ScreenType::Ingame:
            SetScreen(ScreenType::Pause, true, true);
            if (game) game->SetPausedState(true);
            break;
        case ScreenType::Pause:
            SetScreen(ScreenType::Ingame, true, true);
            if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
            if (game) game->SetPausedState(false);
            IAS_Manager::RefreshBanners(IAS_Manager::IASAdSize::Square, false);
            break;
        case ScreenType::Backscreen:
            if (game) game->SetBackscreenState(false);
            break;
        case ScreenType::RiderSelect:
        case ScreenType::BikeCustomise:
            if (game) game->GoGarage();
            break;
        case ScreenType::BikeSelect:
            if (game) game->SetBackscreenState(true);
            break;
        case ScreenType::LevelSelect:
            if (game) game->GoWorkshop();
            break;
        case ScreenType::ControlSelect:
            SetScreen(ScreenType::Pause, true, true);
            break;
        default:
            break;  // loading, out of fuel, consent and rating screens ignore the back key
    }
}

// ---- queries --------------------------------------------------------------------------------------

ScreenData* ScreenManager::GetScreenByType(ScreenType type) {
    // The result points into the screens vector, so it must not be kept across anything that adds
    // or removes records.
    for (ScreenData& screen : screens) {
        if (screen.type == type) return &screen;
    }
    return nullptr;
}

bool ScreenManager::IsScreenActive(ScreenType type) const {
    return std::find(activeScreens.begin(), activeScreens.end(), type) != activeScreens.end();
}

ScreenManager::SmartAdPositions ScreenManager::GetActiveScreenAdState() {
    if (activeScreens.empty()) return SmartAdPositions::Unchanged;
    // Goes by the last list entry, not by activeScreen, which other code can write without
    // touching the list.
    const ScreenData* top = GetScreenByType(activeScreens.back());
    return top ? top->adMobSmartBannerType : SmartAdPositions::Unchanged;
}

bool ScreenManager::IsIngame() {
    // The stored answer stands until the flag is set, as SetScreen and HideScreen do. Code that
    // writes activeScreen directly has to set the flag as well, or the old answer is returned.
    if (isIngameCheckDirty) {
        lastIsIngameCheck = activeScreen == ScreenType::Ingame;
        isIngameCheckDirty = false;
    }
    return lastIsIngameCheck;
}

// ---- top bar --------------------------------------------------------------------------------------

void ScreenManager::SetMenuTopBarActive(bool wantActive) {
    if (menuTopBar) menuTopBar->SetActive(wantActive);
}

void ScreenManager::SetMenuTopBarBackButtonActive(bool wantActive) {
    if (!menuTopBar || !menuTopBar->activeSelf()) return;
    if (menuTopBarBackButton) menuTopBarBackButton->SetActive(wantActive);
}

// ---- cut-out margin -------------------------------------------------------------------------------

float ScreenManager::NotchMargin(float safeAreaX, float safeAreaWidth, float screenWidth) {
    // Written as a negation so that a NaN width is caught along with zero and negative ones,
    // before the division.
    if (!(screenWidth > 0)) return 0;
    const float leftInset = safeAreaX;
    const float rightInset = screenWidth - (safeAreaX + safeAreaWidth);
    // For a 2400 pixel screen with a safe area at x 120 and 2280 wide, the insets are 120 and 0,
    // giving 120 / 2400 = 0.05. A negative result becomes 0.
    return engine::Mathf::Clamp(std::max(leftInset, rightInset) / screenWidth, 0.0f, MaxNotchMargin);
}

void ScreenManager::ApplyNotchMargin() {
    engine::Panel* panel = notchAdjustmentPanel.get();
    if (!panel) return;
    engine::WidgetRoot* root = panel->root();
    if (!root) root = panel->gameObject().GetComponentInParent<engine::WidgetRoot>();
    if (!root) return;
    const engine::Rect safeArea = VanticCore::GetScreenSafeArea(false);
    const float margin = NotchMargin(safeArea.x, safeArea.width, static_cast<float>(engine::Screen::width()));
    engine::Transform* rootTransform = &root->transform();
    // The same margin goes on both sides, which keeps the panel centred even when the cut-out is
    // on one side: 0.05 puts the edges at 0.05 and 0.95 of the root's width. At the limit of 0.3,
    // the middle 0.4 remains.
    panel->SetAnchor(rootTransform, margin, 0, 0.0f, 0, 1.0f - margin, 0, 1.0f, 0);
    panel->ResetAndUpdateAnchors();
    engine::Log::Debug(debugLogging, "ScreenManager: cut-out margin {}", margin);
}
