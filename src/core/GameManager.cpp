/*
 * Directs the game's flow between garage and cities, and holds the pause, mute, control and
 * interface modes that other managers rely on. Launch runs through the consent flow to the garage;
 * EnterGame starts a sequence that spreads advert, map, vehicle, camera and screen over many
 * frames in a fixed order. Going back to a garage screen runs CleanupLevel first, then SetMap.
 * ActiveMapID and IsPaused are the state these paths share, so change them through SetMap and
 * SetPausedState where possible. Managers are looked up again after waits, because they may have
 * gone in between.
 */
#include "core/GameManager.h"

#include <array>
#include <functional>

#include "ads/AdMob_Manager.h"
#include "ads/PersonalisationManager.h"
#include "core/AccelerometerManager.h"
#include "core/CashManager.h"
#include "core/ControlSelectManager.h"
#include "core/FuelManager.h"
#include "core/InputManager.h"
#include "core/Joystick_Fenra.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Format.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Tween.h"
#include "platform/widgets/WidgetRoot.h"
#include "promo/IAS_Manager.h"
#include "services/FirebaseAnalyticsManager.h"
#include "services/RatingPopupManager.h"
#include "services/VanticCore.h"
#include "traffic/TrafficLaneManagerRuntime.h"
#include "ui/ClickLockManager.h"
#include "ui/MessagePopupManager.h"
#include "ui/ScreenManager.h"
#include "ui/SoundManager.h"
#include "vehicle/BikeControl.h"
#include "vehicle/CameraManager.h"
#include "vehicle/VehicleManager.h"
#include "world/CollectableManager.h"
#include "world/MapLoadingManager.h"
#include "world/MapSelectionManager.h"
#include "world/MiscUIManager.h"

namespace {

using ScreenType = ScreenManager::ScreenType;
using CameraMode = CameraManager::CameraMode;

// The touch-driven virtual axes that must not stay deflected once the level or the focus is gone.
constexpr std::array<const char*, 4> TouchAxes = {"Vertical_TouchInput", "Lean_TouchInput",
                                                  "Horizontal_TouchInput", "Acceleration"};

// Level-enter waits, in real seconds.
constexpr float LoadingScreenSeconds = 0.5f;
// End-of-frame waits between hiding the ads and switching the traffic on.
constexpr int SettleFrames = 10;

void ShowScreen(ScreenType type) {
    ScreenManager::instance->SetScreen(type, true, true);
}

void RefreshSquareBanners() {
    IAS_Manager::RefreshBanners(IAS_Manager::IASAdSize::Square, false);
}

// The shared shape of GoGarage, GoWorkshop and GoRiderSelect.
void EnterGarageScreen(GameManager& game, CameraMode mode, ScreenType screen,
                       void (VehicleManager::*enter)()) {
    // Leaving a city cleans it up whichever screen is on top: from the pause screen the in-game screen is
    // no longer the active one, and the level must not stay paused (and muted) in the garage.
    if (ScreenManager::instance->IsIngame() || game.ActiveMapID != GameManager::GarageMapId)
        game.CleanupLevel();
    // The order matters: the old level is cleaned up first, then the garage map, camera and screen
    // are set, and VehicleManager's enter method runs last, with the garage already in place.
    // Switching between garage screens skips the cleanup, as the garage is then the active map.
    game.SetMap(GameManager::GarageMapId);
    CameraManager::Instance->SetCameraMode(mode, false);
    ScreenManager::instance->SetScreen(screen, true, true);
    (VehicleManager::Instance->*enter)();
}

// Slot 0 of the interstitials, as the level enter tests it once per frame.
enum class InterstitialState { Ready, Loading, LoadingWanted, NotLoading };

// Ready wins over loading, and a missing manager or an empty list counts as not loading. With slot
// 0 not ready, loading and wanted visible, the answer is LoadingWanted, the one state in which the
// level enter gives up without a fuel top-up.
InterstitialState ReadInterstitial(const AdMob_Manager* ads) {
    if (!ads || ads->intIsReady.empty()) return InterstitialState::NotLoading;
    if (ads->intIsReady[0]) return InterstitialState::Ready;
    if (!ads->intIsLoading.empty() && ads->intIsLoading[0]) {
        const bool wanted = !ads->intWantedVisible.empty() && ads->intWantedVisible[0];
        return wanted ? InterstitialState::LoadingWanted : InterstitialState::Loading;
    }
    return InterstitialState::NotLoading;
}

}  // namespace

// ---- lifecycle ---------------------------------------------------------------------------------

void GameManager::Awake() {
    // A duplicate leaves before it subscribes to anything, so an advert shown is not counted
    // twice.
    if (!core::ClaimInstance(Instance, this)) return;
    engine::Application::SetSleepTimeout(-1);
    engine::Application::SetRunInBackground(true);
    engine::Application::SetTargetFrameRate(60);
    // Remembers how the first object stood in the scene. SetTouchUIMode and SetControllerUIMode
    // later compare the third object with this value to tell which mode is on.
    if (!ControllerInputToggleObjects.empty() && ControllerInputToggleObjects[0])
        TouchModeFirstObjRef = ControllerInputToggleObjects[0]->activeSelf();
    // These two are static functions and can be removed again by naming them; the lambdas below
    // have no such identity and need the tokens kept.
    PersonalisationManager::OnRequestPersonalisationScreenShow.Add(&GameManager::OnPersonalisationScreenShow);
    PersonalisationManager::OnRequestPersonalisationScreenHide.Add(&GameManager::OnPersonalisationScreenHide);
    // Impressions count on the Shown events, for the session-exit events.
    interstitialShownToken_ =
        AdMob_Manager::OnInterstitialAdShown.Add([this] { ++AnalyticsTotalInterstitialImpressions; });
    bannerShownToken_ = AdMob_Manager::OnBannerAdShown.Add([this] { ++AnalyticsTotalBannerImpressions; });
}

void GameManager::OnDestroy() {
    // The lambdas hold a plain `this`, so they must be gone before the object is, or the next
    // advert shown would write to freed memory.
    AdMob_Manager::OnInterstitialAdShown.Remove(interstitialShownToken_);
    AdMob_Manager::OnBannerAdShown.Remove(bannerShownToken_);
    // A duplicate never added the static handlers. Removing them here would cut the surviving
    // manager off from the consent screen.
    if (Instance != this) return;
    PersonalisationManager::OnRequestPersonalisationScreenShow.Remove(
        &GameManager::OnPersonalisationScreenShow);
    PersonalisationManager::OnRequestPersonalisationScreenHide.Remove(
        &GameManager::OnPersonalisationScreenHide);
    core::ReleaseInstance(Instance, this);
}

void GameManager::Start() {
    // A duplicate is never reached and must not run a second launch.
    if (Instance == this) StartSequence(LaunchSequence());
}

engine::Sequence GameManager::LaunchSequence() {
    // Leaves Start and goes on in the next frame, so the consent flow does not begin inside Start
    // itself.
    co_await engine::NextFrame();
    // The consent answer may come after this object is destroyed. The handle then tests false and
    // the callback does nothing, where a captured `this` would dangle.
    engine::Handle<GameManager> self(this);
    if (PersonalisationManager::instance) {
        PersonalisationManager::instance->DoAuthFlow(
            [self] {
                if (self) self->ContinuePastAdPersonalisation();
            },
            false, "LOADING");
    } else {
        engine::Log::Error("GameManager: no consent manager in the scene; going straight to the garage.");
        ContinuePastAdPersonalisation();
    }
    // Not waiting for the consent flow: the saved controls apply at once.
    const SettingsStore& settings = SaveDataManager::Instance->PlayerSettings;
    // `settings` refers to the live record, and both calls write the values they were given back
    // into it and save, so the stored choice does not change.
    SetControlMethod(settings.ControlMethod);
    SetHandedMode(settings.IsRightHanded, true);
}

void GameManager::Update() {
    ScreenManager* screens = ScreenManager::instance;
    // Read once, before Back can change the screen, so the whole frame works with the same answer.
    const bool ingame = screens && screens->IsIngame();
    // Uses scaled time, so the count stands still while the game is paused.
    if (ingame) TimeSinceLevelEnter += engine::Time::deltaTime();

    InputManager* input = InputManager::Instance;
    if (!input) return;
    if (input->GetBackscreenKey()) {
        VanticCore::DoHapticFeedback(1, false);
        // An open popup is dismissed without either answer (its "no" may be an action of its own);
        // the screen beneath stays where it is.
        MessagePopupManager* popup = MessagePopupManager::Instance;
        if (popup && popup->IsOpen()) {
            popup->CleanupStoredFunctions();
        } else if (screens) {
            screens->Back();
        }
    }
    // The camera button counts only with a controller active and the in-game screen showing.
    if (input->IsControllerActive && ingame && input->GetTopButton() && CameraManager::Instance)
        CameraManager::Instance->NextCameraAngle();
}

// Runs on losing and on gaining focus. A finger lifted while the game is in the background may
// never be reported, and its axis would stay deflected.
void GameManager::OnApplicationFocus(bool /*hasFocus*/) {
    ResetTouchInput();
}

void GameManager::OnApplicationQuit() {
    // Only the claimed instance reports, so that the exit figures are sent once.
    if (Instance != this) return;
    // The refuel count is the label shared by the events below, for example "3 Refuels", and each
    // event adds its own figure as the last argument.
    const std::string label = std::to_string(AnalyticsTotalRefuels) + " Refuels";
    const char* category = "Session Exit Stats";
    FirebaseAnalyticsManager::LogEvent(
        category, label, std::to_string(AnalyticsTotalInterstitialImpressions) + " Interstitial Impressions");
    FirebaseAnalyticsManager::LogEvent(
        category, label, std::to_string(AnalyticsTotalBannerImpressions) + " Banner Impressions");
    const VehicleManager* vehicles = VehicleManager::Instance;
    // Without a VehicleManager the distances are reported as 0 and the events are still sent.
    const float session = vehicles ? vehicles->TotalDriveDistanceSession : 0.0f;
    const float total = vehicles ? vehicles->TotalDriveDistance : 0.0f;
    FirebaseAnalyticsManager::LogEvent(category, label,
                                       engine::Format::General(session) + " Miles Driven (Session)");
    FirebaseAnalyticsManager::LogEvent(category, label,
                                       engine::Format::General(total) + " Miles Driven (Total)");
}

// ---- maps --------------------------------------------------------------------------------------

bool GameManager::HasMap(int mapId) const {
    // A map needs an index inside both lists and a spawn point that is set. With three map roots
    // and two spawn points, id 2 is refused. A null root passes here, which is why SetMap tests
    // the root separately.
    return mapId >= 0 && mapId < static_cast<int>(MapObjects.size()) &&
           mapId < static_cast<int>(SpawnPositions.size()) && SpawnPositions[mapId];
}

engine::Vector3 GameManager::SpawnPosition() const {
    // An invalid active map falls back to the origin; SpawnRotation falls back to no rotation in
    // the same way.
    return HasMap(ActiveMapID) ? SpawnPositions[ActiveMapID]->position() : engine::Vector3::zero;
}

engine::Quaternion GameManager::SpawnRotation() const {
    return HasMap(ActiveMapID) ? SpawnPositions[ActiveMapID]->rotation() : engine::Quaternion::identity;
}

void GameManager::EnterGame(int selectedMap) {
    // Cleared at once, not at the end of the sequence, because CashManager counts no play time
    // while it is set.
    isCrashed = false;
    // A negative id means the current map again: with map 1 active, EnterGame(-1) re-enters map 1.
    StartSequence(LevelEnterSequence(selectedMap < 0 ? ActiveMapID : selectedMap));
}

void GameManager::GoGarage() {
    EnterGarageScreen(*this, CameraMode::Garage, ScreenType::BikeSelect, &VehicleManager::OnEnterGarage);
}

void GameManager::GoWorkshop() {
    // Shares the garage's camera mode; only the screen and the vehicle step differ from GoGarage.
    EnterGarageScreen(*this, CameraMode::Garage, ScreenType::BikeCustomise, &VehicleManager::OnEnterWorkshop);
}

void GameManager::GoRiderSelect() {
    EnterGarageScreen(*this, CameraMode::RiderSelect, ScreenType::RiderSelect,
                      &VehicleManager::OnEnterRiderSelect);
}

void GameManager::SetMap(int MapID) {
    // An unknown id is turned away before anything is touched, so the current map stays complete.
    // The checks also make the indexing and the spawn dereference below valid.
    if (!HasMap(MapID)) {
        engine::Log::Error("GameManager: map {} has no root or spawn point in the scene; staying on map {}.",
                           MapID, ActiveMapID);
        return;
    }
    ActiveMapID = MapID;
    // Shown without a level enter, a city not yet built is built at once; one that the level enter
    // has shown behind its loading screen stays shown.
    MapLoadingManager* loader = MapLoadingManager::instance;
    // Must come before the roots are switched, so that the city is built by the time it shows.
    if (loader) loader->BuildNow(MapID);
    const bool shownAlready = loader && loader->TakeShownForEntry(MapID);
    // The other roots go off before the wanted one goes on, so two maps are never active together.
    // A root already shown for this entry is left alone and is not switched off and on again.
    for (auto& map : MapObjects) {
        if (map && !(shownAlready && map == MapObjects[MapID])) map->SetActive(false);
    }
    if (MapObjects[MapID]) MapObjects[MapID]->SetActive(true);
    // Ids below GarageMapId are cities. Traffic and collectables are set up for them and not for
    // the garage.
    if (MapID < GarageMapId) {
        if (TrafficLaneManagerRuntime::Instance) TrafficLaneManagerRuntime::Instance->SetMap(MapID);
        CollectableManager::instance->SpawnCollectables(MapID);
    }
    // Places the vehicle that is active now, so the vehicle has to be loaded before this call.
    // Both the physics body and the container get the spawn pose, to keep the two in agreement.
    if (VehicleData* vehicle = VehicleManager::Instance->GetActiveVehicle()) {
        const engine::Transform& spawn = *SpawnPositions[MapID];
        if (engine::Rigidbody* body = vehicle->SelfRigidbody.get()) {
            body->MovePosition(spawn.position());
            body->MoveRotation(spawn.rotation());
        }
        if (vehicle->Container)
            vehicle->Container->transform().SetPositionAndRotation(spawn.position(), spawn.rotation());
    }
    engine::Log::Debug(debugLogging, "GameManager: map {} active.", MapID);
}

// Runs in stages: loading screen, advert, map build, traffic, vehicle, map switch, camera, in-game
// screen. Each stage relies on the one before, and the waits let its work settle behind the
// loading screen. The id is passed in because ActiveMapID still names the old map until late in
// the sequence.
engine::Sequence GameManager::LevelEnterSequence(int wantedMapId) {
    ShowScreen(ScreenType::Loading);
    RefreshSquareBanners();
    // A city entered for the first time is built behind the loading screen, starting now.
    if (MapLoadingManager::instance) MapLoadingManager::instance->BeginLoading(wantedMapId);
    co_await engine::RealSeconds(LoadingScreenSeconds);

    AdMob_Manager* ads = AdMob_Manager::instance;
    if (InterstitialWanted && !IsAndroidTVBuild && ads) {
        ads->LoadInterstitialAd(true, true);
        float waitCounter = 0;
        bool topUpFuel = true;
        // Polls once per frame. A ready advert ends the wait at the end of that frame, and a slot
        // that is not loading ends it likewise. A loading one is waited for until waitCounter
        // passes MaxInterstitialWaitTime; after that, only the LoadingWanted case skips the
        // top-up.
        for (;;) {
            const InterstitialState state = ReadInterstitial(AdMob_Manager::instance);
            if (state == InterstitialState::Ready) {
                co_await engine::EndOfFrame();
                break;
            }
            const bool loading =
                state == InterstitialState::Loading || state == InterstitialState::LoadingWanted;
            if (loading && waitCounter <= MaxInterstitialWaitTime) {
                waitCounter += engine::Time::deltaTime();
                co_await engine::NextFrame();
                continue;
            }
            if (state == InterstitialState::LoadingWanted) {
                // Gave up on a slow advert the player still expects: straight on, no fuel top-up.
                topUpFuel = false;
                break;
            }
            co_await engine::EndOfFrame();
            break;
        }
        if (topUpFuel) {
            // The top-up follows a further half second and lifts the tank to a quarter at least; a
            // fuller tank is left as it is.
            co_await engine::RealSeconds(LoadingScreenSeconds);
            if (FuelManager::Instance) FuelManager::Instance->SetMinFuel();
        }
    } else {
        // Without an advert the two waits add up to one second of loading screen.
        co_await engine::RealSeconds(LoadingScreenSeconds);
    }

    // The advert's own loading screen must have closed before the request is cancelled and the
    // banners are hidden below.
    while (AdMob_Manager::instance && AdMob_Manager::instance->isIntLoadingScreenActive)
        co_await engine::NextFrame();
    if (AdMob_Manager* adManager = AdMob_Manager::instance) {
        adManager->CancelInterstitialAd();
        adManager->HideBannerAd(false);
    }
    // FinishLoading is asked once per frame until it answers true, so the sequence does not go on
    // to a city that is still being built. Without a loader there is nothing to wait for.
    while (MapLoadingManager::instance && !MapLoadingManager::instance->FinishLoading(wantedMapId))
        co_await engine::NextFrame();
    for (int frame = 0; frame < SettleFrames; ++frame) co_await engine::EndOfFrame();
    if (TrafficLaneManagerRuntime::Instance) TrafficLaneManagerRuntime::Instance->SetTrafficActive(true);
    co_await engine::EndOfFrame();

    TimeSinceLevelEnter = 0;
    // Set ahead of SetMap, so that SpawnPosition and SpawnRotation already answer for the new map
    // while the vehicle is loaded.
    ActiveMapID = wantedMapId;
    VehicleManager::Instance->LoadSelectedVehicle();
    co_await engine::NextFrame();

    // Comes after the vehicle is loaded because SetMap moves the active vehicle to the spawn
    // point. In the other order the new vehicle would miss that move.
    SetMap(wantedMapId);
    co_await engine::NextFrame();

    const VehicleData* vehicle = VehicleManager::Instance->GetActiveVehicle();
    // Without a vehicle, or without its camera transform, the camera is given no target and does
    // not keep one from the previous level.
    CameraManager::Instance->SetFollowTarget(vehicle ? vehicle->Camera3rdPersonTransform.get() : nullptr);
    co_await engine::EndOfFrame();

    CameraManager* camera = CameraManager::Instance;
    camera->SetCameraMode(CameraMode::Ingame, false);
    // Applies the angle the camera manager already holds again, now that the in-game mode is on.
    camera->SetCameraAngle(camera->CameraAngle, false);
    ShowScreen(ScreenType::Ingame);
    SetIngameBikeSelectFlashState(false);
    MiscUIManager::instance->UpdateAllLabels();
    // Ends a pause left over from before the level enter; with none it does nothing.
    SetPausedState(false);
    // The way the player holds the device as the level begins becomes neutral for tilt steering.
    if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
    if (WantsControlSelection() && ControlSelectManager::instance) {
        // The chooser stays up over the paused game and ends on the pause screen, whose resume goes on.
        ControlSelectManager::instance->ShowControlSelection();
        // Has to come after the SetPausedState(false) above, which would otherwise end this pause
        // at once.
        SetPausedState(true);
    }
    engine::Log::Debug(debugLogging, "GameManager: entered map {}.", wantedMapId);
}

bool GameManager::WantsControlSelection() const {
    const bool controllerActive = InputManager::Instance && InputManager::Instance->IsControllerActive;
    // AlwaysAskControlSelection asks on each level enter unless a controller is active, whatever
    // was chosen before.
    if (AlwaysAskControlSelection) return !controllerActive;
    // HasSelectedControls is set when the chooser is completed, so this form keeps asking until
    // the player has gone through it once.
    return AskControlSelectionFirstLaunch && !SaveDataManager::Instance->PlayerAnalytics.HasSelectedControls;
}

void GameManager::CleanupLevel() {
    // Gives back time scale and sound first, so that leaving from the pause screen does not take
    // the pause along.
    SetPausedState(false);
    VehicleManager* vehicles = VehicleManager::Instance;
    if (BikeControl* bike = vehicles->activeBikeControl.get()) {
        engine::GameObject& container = bike->gameObject();
        // Must run before Destroy: traffic, camera and VehicleManager would otherwise go on
        // holding parts of an object that is being removed.
        ForgetBike(container);
        engine::Destroy(&container);
    }
    SetIngameBikeSelectFlashState(false);
    // The level enter switches the traffic on again once the next city is ready.
    if (TrafficLaneManagerRuntime::Instance) TrafficLaneManagerRuntime::Instance->SetTrafficActive(false);
    ResetTouchInput();
}

void GameManager::ForgetBike(engine::GameObject& bike) {
    const engine::Transform& root = bike.transform();
    if (TrafficLaneManagerRuntime* traffic = TrafficLaneManagerRuntime::Instance) {
        // Every monitored transform on the bike or its rider, scanning a copy as the list shrinks.
        const auto monitored = traffic->trafficMonitoredTransforms;
        for (const auto& transform : monitored) {
            if (transform && transform->IsChildOf(root)) traffic->RemoveMonitoredTransform(transform.get());
        }
    }
    if (CameraManager* camera = CameraManager::Instance) {
        // A camera that follows something outside this bike keeps its target.
        if (camera->ActiveFollowTarget && camera->ActiveFollowTarget->IsChildOf(root))
            camera->SetFollowTarget(nullptr);
    }
    VehicleManager::Instance->activeBikeControl = nullptr;
}

void GameManager::ResetTouchInput() {
    // The stick is reset before the axes, so 0 is the last value written to each of them.
    if (Joystick_Fenra::Instance) Joystick_Fenra::Instance->ResetPosition();
    if (InputManager* input = InputManager::Instance) {
        for (const char* axis : TouchAxes) input->SetAxis(axis, 0);
    }
}

// ---- pause, mute and the quit screen -------------------------------------------------------------

void GameManager::SetPausedState(bool PauseState) {
    // A repeated call must not run the body. A second pause would store the time scale 0 as the
    // one to return to, and the game would stay frozen after resuming.
    if (IsPaused == PauseState) return;
    IsPaused = PauseState;
    if (PauseState) {
        MutedStateBeforePause = IsMuted;
        // Has to be read before the scale is set to 0 below. A game running at 1 stores 1, stands
        // at 0 while paused and returns to 1.
        TimescaleBeforePause = engine::Time::timeScale();
        SetMutedState(true);
        engine::Time::SetTimeScale(0);
    } else {
        SetMutedState(false);
        engine::Time::SetTimeScale(TimescaleBeforePause);
    }
    engine::Log::Debug(debugLogging, "GameManager: paused {}.", PauseState);
}

void GameManager::TogglePausedState() {
    SetPausedState(!IsPaused);
}

void GameManager::SetMutedState(bool MuteState) {
    // The flag is kept even without a SoundManager, so IsMuted shows what was asked for and not
    // what is heard.
    IsMuted = MuteState;
    if (SoundManager* sound = SoundManager::Instance) {
        if (MuteState) {
            sound->TempMuteSound();
        } else {
            sound->TempUnmuteSound();
        }
    }
}

void GameManager::SetBackscreenState(bool BackscreenState) {
    // Opening twice must not overwrite WasPausedBeforeBackscreen with the pause that the quit
    // screen itself caused.
    if (IsBackscreenOpen == BackscreenState) return;
    IsBackscreenOpen = BackscreenState;
    if (BackscreenState) {
        // Lets closing restore what was there: opened from a running game, the game runs on;
        // opened from the pause screen, it stays paused.
        WasPausedBeforeBackscreen = IsPaused;
        SetPausedState(true);
        ScreenManager::instance->SetScreen(ScreenType::Backscreen, false, true);
    } else {
        SetPausedState(WasPausedBeforeBackscreen);
        RefreshSquareBanners();
        ScreenManager::instance->HideScreen(ScreenType::Backscreen);
    }
}

void GameManager::ToggleBackscreen() {
    SetBackscreenState(!IsBackscreenOpen);
}

// ---- controls and interface modes --------------------------------------------------------------

void GameManager::SetControlMethod(ControlMethods Method) {
    SelectedControlMethod = Method;
    const bool controllerActive = InputManager::Instance && InputManager::Instance->IsControllerActive;
    // With a controller active the on-screen turn controls are left as they are, while the choice
    // is still stored below.
    if (!controllerActive) {
        for (auto& control : turnControls) {
            if (control) control->SetActive(Method == ControlMethods::Joystick);
        }
    }
    SaveDataManager* save = SaveDataManager::Instance;
    save->PlayerSettings.ControlMethod = Method;
    save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Settings);
    // A new choice also takes the present attitude as neutral, so tilt does not start with the
    // wheel turned.
    if (AccelerometerManager::Instance) AccelerometerManager::Instance->SetCalibrationAngle();
}

void GameManager::SetHandedMode(bool WantRightHandedMode, bool IsUserAction) {
    IsRightHandedMode = WantRightHandedMode;
    for (auto& object : RightHandedObjects) {
        if (object) object->SetActive(WantRightHandedMode);
    }
    for (auto& object : LeftHandedObjects) {
        if (object) object->SetActive(!WantRightHandedMode);
    }
    if (HandedModeLabel) {
        // The label names the mode a press would switch to, not the one in use.
        HandedModeLabel->SetText(WantRightHandedMode ? "Switch to left handed mode"
                                                     : "Switch to right handed mode");
    }
    // With IsUserAction false only the layout changes, and the stored preference is left alone.
    if (IsUserAction) {
        SaveDataManager* save = SaveDataManager::Instance;
        save->PlayerSettings.IsRightHanded = WantRightHandedMode;
        save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Settings);
    }
}

void GameManager::ToggleHandedMode() {
    SetHandedMode(!IsRightHandedMode, true);
}

void GameManager::SetTouchUIMode() {
    // The third entry tells the mode: it starts like the first and is switched off in controller mode.
    if (ControllerInputToggleObjects.size() < 3 || !ControllerInputToggleObjects[2]) return;
    // If the first object started active, an active third object means touch mode is already on
    // and nothing is done; an inactive one means controller mode, which is left below.
    if (ControllerInputToggleObjects[2]->activeSelf() == TouchModeFirstObjRef) return;
    for (auto& object : ControllerInputToggleObjects) {
        if (object) object->SetActive(true);
    }
    // The loop switched every object on. Applying the saved method afterwards sets the turn
    // controls to match it, which for Tilt means off when no controller is active.
    SetControlMethod(SaveDataManager::Instance->PlayerSettings.ControlMethod);
}

void GameManager::SetControllerUIMode() {
    if (ControllerInputToggleObjects.size() < 3 || !ControllerInputToggleObjects[2]) return;
    // The reverse of the test in SetTouchUIMode: a third object that no longer matches the
    // remembered state means controller mode is already on.
    if (ControllerInputToggleObjects[2]->activeSelf() != TouchModeFirstObjRef) return;
    for (auto& object : ControllerInputToggleObjects) {
        if (object) object->SetActive(false);
    }
}

void GameManager::SetIngameBikeSelectFlashState(bool IsFlashing) {
    engine::Tween* flash = BikeSelectFlash.get();
    if (!flash) return;
    if (IsFlashing) {
        flash->PlayForward();
    } else {
        // Stopping takes three steps: rewind, disable, then set the colour to opaque black, so
        // that no half-finished flash colour is left on the widget.
        flash->ResetToBeginning();
        flash->SetEnabled(false);
        if (engine::Widget* widget = flash->GetComponent<engine::Widget>())
            widget->SetColor(engine::Color(0, 0, 0, 1));
    }
}

void GameManager::ForceUIReload(bool /*isIngameReload*/) {
    StartSequence(ForceUIReloadSequence());
}

engine::Sequence GameManager::ForceUIReloadSequence() {
    // Stays true until the last step of the sequence, so other code can tell that a reload is
    // under way.
    isReloadingUI = true;
    // The lock goes up before the first pass and comes down after the last, so no click lands on a
    // layout that is still moving.
    ClickLockManager::Instance->ShowClickLock("ADJUSTING UI!\n\n[FFFF00][sup]HOLD ON![/sup][-]", true, false,
                                              false, false, true);
    co_await engine::NextFrame();
    // Each pass reinitialises the widgets, waits for the camera manager's update and then one more
    // frame, so the next pass starts from the result of the one before.
    for (int pass = 0; pass < 3; ++pass) {
        if (InterfaceRoot) InterfaceRoot->BroadcastReinitialise();
        co_await CameraManager::Instance->ForceUpdateUI();
        co_await engine::NextFrame();
    }
    co_await engine::NextFrame();
    if (AdMob_Manager* ads = AdMob_Manager::instance) {
        // Goes through the banner slots one by one; the level enter uses the form of HideBannerAd
        // that takes no slot.
        for (int slot = 0; slot < ads->totalBannerSlots; ++slot) ads->HideBannerAd(slot, false);
    }
    co_await engine::NextFrame();
    ClickLockManager::Instance->HideClickLock();
    isReloadingUI = false;
}

// ---- the world, credits and the store ----------------------------------------------------------

void GameManager::SeamlessTeleport(engine::Vector3 MovementAmount) {
    // Bike, camera and traffic get the same offset, so their distances do not change. With the
    // bike at x = 500, the camera at 495 and an offset of -1000, they land at -500 and -505, still
    // 5 apart.
    if (const VehicleData* vehicle = VehicleManager::Instance->GetActiveVehicle()) {
        if (BikeControl* bike = vehicle->BikeControl.get()) {
            engine::Transform& transform = bike->transform();
            transform.SetPosition(transform.position() + MovementAmount);
            // A thrown rider travels with the bike, and skid marks do not stretch across the map.
            bike->OnSeamlessTeleport(MovementAmount);
        }
    }
    if (CameraManager::Instance) CameraManager::Instance->SeamlessTeleport(MovementAmount);
    // Loose traffic cars near the player come along (lane cars follow the player's copy by themselves).
    if (TrafficLaneManagerRuntime::Instance)
        TrafficLaneManagerRuntime::Instance->SeamlessTeleport(MovementAmount);
}

void GameManager::PurchaseMap2() {
    MapSelectionManager* maps = MapSelectionManager::instance;
    // Returns before any credits are taken once the map is unlocked, so a repeated press costs
    // nothing.
    if (maps->isMap1Unlocked) return;
    SaveDataManager* save = SaveDataManager::Instance;
    const int credits = save->PlayerAnalytics.PlayerCash;
    if (credits >= Map2Price) {
        // The price is taken and the ownership set before the one save, which stores both
        // together. The false skips the next-bike notice, as spending cannot bring a bike within
        // reach.
        CashManager::Instance()->AddCash(-static_cast<float>(Map2Price), false);
        save->PlayerAnalytics.isMap2Owned = true;
        save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
        maps->UpdateMapSelection();
        return;
    }
    // Shows the shortfall and not the price: at a price of 50000 with 42000 credits, 8000 are
    // missing.
    MessagePopupManager::Instance->ShowMessage(
        "NOT ENOUGH CREDITS!", "NEED AN EXTRA " + engine::Format::ThousandsSeparated(Map2Price - credits) +
                                   " CREDITS TO UNLOCK RUVIRUR CITY!");
}

void GameManager::OpenMoreGamesLinkThenQuit() {
    // Where the store has no link, the popup saying what to search for must be read first: quit on
    // its confirm.
    if (!RatingPopupManager::instance) return engine::Application::Quit();
    // Quitting is handed over as a callback, so RatingPopupManager decides when it happens.
    RatingPopupManager::instance->OpenMoreGamesLink([] { engine::Application::Quit(); });
}

void GameManager::CarDestroyed() {
    VehicleManager::Instance->FlipVehicle();
}

// ---- the consent flow's hooks ------------------------------------------------------------------

void GameManager::ShowPersonalisation() {
    ShowScreen(ScreenType::AdPersonalisation);
}

void GameManager::HidePersonalisation() {
    ScreenManager::instance->HideScreen(ScreenType::AdPersonalisation);
}

void GameManager::ContinuePastAdPersonalisation() {
    // The launch ends here on both routes, after the consent flow or directly when there is no
    // consent manager.
    GoGarage();
}

void GameManager::OnPersonalisationScreenShow() {
    // The event calls a static function, which finds the current manager at that moment and does
    // nothing if there is none.
    if (Instance) Instance->ShowPersonalisation();
}

void GameManager::OnPersonalisationScreenHide() {
    if (Instance) Instance->HidePersonalisation();
}
