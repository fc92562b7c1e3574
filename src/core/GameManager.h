// The game flow: launch (consent, then the garage), the moves between the garage, the workshop, rider
// selection and a city map, the timed level enter, pause and mute, the quit screen, the control method
// with its touch or controller interface, the handed layout, the world re-centring and the session
// counters reported at quit.
//
// Map ids: 0 "TOWNSCAPE", 1 "RUVIRUR CITY", 2 the announced third city, 3 the garage. Maps 0 to 2 carry
// traffic and collectables.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Vector.h"

namespace engine {
class Label;
class Tween;
class WidgetRoot;
}  // namespace engine

class GameManager : public engine::Component {
public:
    // Persisted in the settings record.
    enum class ControlMethods : int32_t { Joystick = 0, Tilt = 1 };

    static constexpr int GarageMapId = 3;
    static constexpr int Map2Price = 500000;

    static inline GameManager* Instance = nullptr;

    // ---- state
    bool IsPaused = false;
    bool IsMuted = false;
    ControlMethods SelectedControlMethod = ControlMethods::Joystick;
    float TimescaleBeforePause = 0;
    bool MutedStateBeforePause = false;
    // Set by the map buttons; an interstitial is wanted at the next level enter.
    bool InterstitialWanted = false;
    bool WasPausedBeforeBackscreen = false;
    bool IsBackscreenOpen = false;
    // The rider has crashed (cleared at every level enter).
    bool isCrashed = false;
    int ActiveMapID = 0;
    bool TouchModeFirstObjRef = false;
    // Seconds in game since the last level enter.
    float TimeSinceLevelEnter = 0;
    bool isReloadingUI = false;
    bool IsRightHandedMode = true;

    // ---- session counters, reported at quit
    int AnalyticsTotalRefuels = 0;
    int AnalyticsTotalInterstitialImpressions = 0;
    int AnalyticsTotalBannerImpressions = 0;
    int interstitialShownToken_ = 0, bannerShownToken_ = 0;  // listening to the ad manager

    // ---- scene data
    float MaxInterstitialWaitTime = 3;
    bool AlwaysAskControlSelection = false;
    bool AskControlSelectionFirstLaunch = false;
    // Television build: no interstitial at level enter and no fuel.
    bool IsAndroidTVBuild = false;
    // Side of the square world the bike wraps around in.
    float mapSize = 2000;
    // One root and one spawn point per map id 0 to 3.
    std::vector<engine::Handle<engine::GameObject>> MapObjects;
    std::vector<engine::Handle<engine::Transform>> SpawnPositions;
    // Interface objects shown only in touch mode; the first and third start alike.
    std::vector<engine::Handle<engine::GameObject>> ControllerInputToggleObjects;
    std::vector<engine::Handle<engine::GameObject>> turnControls;
    std::vector<engine::Handle<engine::GameObject>> RightHandedObjects;
    std::vector<engine::Handle<engine::GameObject>> LeftHandedObjects;
    engine::Handle<engine::Label> HandedModeLabel;
    // The flashing highlight of the in-game bike-select button.
    engine::Handle<engine::Tween> BikeSelectFlash;
    // The interface root that a forced reload re-initialises.
    engine::Handle<engine::WidgetRoot> InterfaceRoot;
    bool debugLogging = false;

    engine::Vector3 SpawnPosition() const;
    engine::Quaternion SpawnRotation() const;

    // ---- moving between the garage and the maps
    // Starts the level enter for `selectedMap`, or for ActiveMapID when it is negative.
    void EnterGame(int selectedMap);
    // The level-enter timed sequence (the map buttons start it directly).
    engine::Sequence LevelEnterSequence(int wantedMapId);
    void GoGarage();
    void GoWorkshop();
    void GoRiderSelect();
    // Shows one map and places the active vehicle at its spawn point.
    void SetMap(int MapID);
    // Tears down a running level.
    void CleanupLevel();

    // ---- pause, mute and the quit screen
    void SetPausedState(bool PauseState);
    void TogglePausedState();
    void SetMutedState(bool MuteState);
    void SetBackscreenState(bool BackscreenState);
    void ToggleBackscreen();

    // ---- controls and interface modes
    void SetControlMethod(ControlMethods Method);
    void SetHandedMode(bool WantRightHandedMode, bool IsUserAction);
    void ToggleHandedMode();
    void SetTouchUIMode();
    void SetControllerUIMode();
    void SetIngameBikeSelectFlashState(bool IsFlashing);
    void ForceUIReload(bool isIngameReload);

    // ---- the world, credits and the store
    // Moves the player's vehicle (and the camera) by an offset without disturbing its motion.
    void SeamlessTeleport(engine::Vector3 MovementAmount);
    void PurchaseMap2();
    void OpenMoreGamesLinkThenQuit();
    // The vehicle fell into water or was destroyed: respawn it.
    void CarDestroyed();

    // ---- the consent flow's hooks
    void ShowPersonalisation();
    void HidePersonalisation();
    void ContinuePastAdPersonalisation();

    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Sequence LaunchSequence();
    engine::Sequence ForceUIReloadSequence();
    // Makes sure nothing keeps pointing at the bike that CleanupLevel is about to destroy.
    void ForgetBike(engine::GameObject& bike);
    // Joystick back to the centre and the touch axes to 0 (cleanup and focus changes).
    void ResetTouchInput();
    // The level enter ends by asking for the control method when the scene data wants that.
    bool WantsControlSelection() const;
    bool HasMap(int mapId) const;

    static void OnPersonalisationScreenShow();
    static void OnPersonalisationScreenHide();
};
