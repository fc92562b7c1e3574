/*
 * Places the camera for the current mode: an orbit in the showrooms, the bike's own view point in
 * first person, a chase in the other in-game angles. Manual input changes offsets and a wait time;
 * Update counts the wait down and drifts the showroom orbit, then LateUpdate turns offsets and
 * target into a pose. On entering a level the order is follow target, mode, angle: the mode seeds
 * the follow state from the target and resets the lens, and the angle adjusts the lens only once
 * the mode is in-game.
 */
#include "vehicle/CameraManager.h"

#include <array>
#include <string>

#include "ads/AdMob_Manager.h"
#include "app/TraceOrder.h"
#include "core/GameManager.h"
#include "core/ManagerInstance.h"
#include "core/SaveDataManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WidgetRoot.h"
#include "ui/IngameMessageManager.h"
#include "ui/ScreenManager.h"
#include "ui/SoundManager.h"
#include "vehicle/VehicleData.h"
#include "vehicle/VehicleManager.h"
#include "vehicle/WaterDetectionHandler.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Clamp;
using engine::Mathf::Clamp01;
using CameraMode = CameraManager::CameraMode;

constexpr float DefaultFieldOfView = 60;
constexpr float NearClip = 0.1f;
constexpr float FirstPersonNearClip = 0.01f;

// Per angle: height above the target, look-at lift. The first-person angle sits on its own transform.
constexpr float AngleHeights[CameraManager::AngleCount] = {3, 0, 2.5f, 7, 10};
constexpr float LookLifts[CameraManager::AngleCount] = {1.5f, 0, 0.75f, 5, 1.5f};
constexpr float ThirdPersonDistance = 6;
constexpr float FarDistance = 15;
constexpr float SideOffset = 2.5f;
// Height and distance ease to the third person's rest values at 1 unit/s, to manual ones at 20.
constexpr float RestEaseSpeed = 1, ManualEaseSpeed = 20;
// Blend rates are multiplied by the frame time to give the share of the remaining gap closed in
// that frame: 3 at 1/60 s closes 5 %.
constexpr float YawBlendRate = 3;
constexpr float HeadingBlendRate = 5;
constexpr float CinematicBlendRate = 3;
constexpr float FirstPersonRotationRate = 8;
// A target this far from where it was after a world wrap has not been moved with the world yet.
constexpr float TeleportWaitDistance = 50;
// The heading only updates while the target moves faster than this (units per second).
constexpr float HeadingMinimumSpeed = 1;

// Pitch follow.
constexpr float PitchThresholdAtRest = 15, PitchThresholdFollowing = 5;
// The sign decides the direction: a positive value raises the camera and adds pitch, a negative
// one lowers it and takes pitch away. At full depth 0.6 gives 1.8 units and 6 degrees, -1.5 gives
// -4.5 units and -15 degrees.
constexpr float PitchFollowBehindNoseDown = 0.6f, PitchFollowBehindNoseUp = -1.5f;
constexpr float PitchFollowRate = 2;
constexpr float PitchFollowHeight = 3, PitchFollowDegrees = 10;

// The showroom orbit.
constexpr float OrbitRate = 0.1f;  // radians per second
constexpr float OrbitDepth = 2;
constexpr float OrbitPullIn = 0.35f;
constexpr float OrbitBlendRate = 3;
constexpr float GarageRadius = 2, RiderSelectRadius = 2.5f;
// The rider stands lower in the view than the bike: the menus' title sits above the figure's head.
constexpr float GarageLookLift = 0.5f, RiderSelectLookLift = 1.25f;
constexpr float WorkshopLookOffset = 0.25f;

// Manual control.
constexpr float AngleGain = 90, FirstPersonAngleGain = 45, FirstPersonAngleLimit = 80;
constexpr float ZoomGain = 90, ZoomMin = -2, ZoomMax = 15;
constexpr float HeightGain = 50, HeightMin = -2, HeightMax = 5;
constexpr float FirstPersonHeightGain = 2850, FirstPersonHeightLimit = 30;
constexpr float GarageAngleStepLimit = 0.2f;
constexpr float GarageZoomMin = -1, GarageZoomMax = 2;
constexpr float GarageHeightGain = 0.5f, GarageHeightMin = -2.5f, GarageHeightMax = 0.75f;

constexpr const char* AngleMessageHead = "CAMERA ANGLE SWITCHED\n[sup][FFFFFFAA]";
constexpr const char* AngleMessageTail = "[-][/sup]";
constexpr const char* ManualCameraHint =
    "YOU'VE MANUALLY ROTATED THE CAMERA\n[sup][FFFFFFAA]YOU CAN RESET IT BY DOUBLE TAPPING THE "
    "SCREEN![-][/sup]";

constexpr int RefreshToggleCount = 5;

// AngleHeights, LookLifts and AngleNames are indexed by the angle without further checks, so a
// stored or incremented angle has to pass this first.
bool ValidAngle(int angle) {
    return angle >= 0 && angle < CameraManager::AngleCount;
}

bool IsShowroom(CameraMode mode) {
    return mode == CameraMode::Garage || mode == CameraMode::RiderSelect;
}

// Eases towards the rest value, or towards rest + manual at the faster rate while a manual value is set.
float EaseWithManual(float current, float rest, float manual, float deltaTime) {
    // Zero means that no manual value is set. With rest 6 and manual 2 the value runs to 8 at 20
    // units/s; once the manual value is cleared it takes 2 seconds to return to 6.
    const bool manualSet = manual != 0;
    return engine::Mathf::MoveTowards(current, manualSet ? rest + manual : rest,
                                      (manualSet ? ManualEaseSpeed : RestEaseSpeed) * deltaTime);
}

const VehicleData* ActiveVehicle() {
    return VehicleManager::Instance ? VehicleManager::Instance->GetActiveVehicle() : nullptr;
}

void HideBanner() {
    if (AdMob_Manager* ads = AdMob_Manager::instance) ads->HideBannerAd(false);
}

}  // namespace

// ---- lifecycle ------------------------------------------------------------------------------------

void CameraManager::Awake() {
    // A second manager that fails to claim the instance stays idle: Start, Update and LateUpdate
    // return early for it.
    if (!core::ClaimInstance(Instance, this)) return;
    cachedWidth = static_cast<float>(engine::Screen::width());
    cachedHeight = static_cast<float>(engine::Screen::height());
    if (!MainCamera) MainCamera = GetComponent<engine::Camera>();
    if (!MainCameraWaterDetectionHandler)
        MainCameraWaterDetectionHandler = GetComponent<WaterDetectionHandler>();
    originalCameraPosition = transform().position();
    originalCameraRotation = transform().rotation();
    UpdateCameraCache();
    SetCameraMode(CameraMode::Menu, false);
    // The callback captures this, so OnDestroy has to drop the key before the object goes away.
    traceKey_ = engine::TraceKeys::Add("camera", app::TraceOrder::Camera, [this](engine::TraceLine& line) {
        const Vector3 position = transform().position();
        line.BeginObject();
        line.Key("angle").Int(CameraAngle);
        line.Key("pos").Numbers(std::array{position.x, position.y, position.z});
        line.Key("target");
        if (ActiveFollowTarget) {
            const Vector3 target = ActiveFollowTarget->position();
            line.Numbers(std::array{target.x, target.y, target.z});
        } else {
            line.Null();
        }
        line.EndObject();
    });
}

void CameraManager::Start() {
    if (Instance != this) return;
    // The interface is built after the camera; its design size is read once it exists.
    if (mainUIRoot) {
        cachedUIRootWidth = static_cast<float>(mainUIRoot->manualWidth);
        cachedUIRootHeight = static_cast<float>(mainUIRoot->manualHeight);
    }
    if (SoundManager* sound = SoundManager::Instance)
        sound->PlaySound(SoundManager::SoundList::MenuMusic, 1, 1, true);
    engine::PreferenceStore& store = engine::PreferenceStore::Get();
    if (store.HasKey(CameraAngleKey)) {
        CameraAngle = store.GetInt(CameraAngleKey);
        // A stored angle outside the tables would read past their ends.
        if (!ValidAngle(CameraAngle)) CameraAngle = ThirdPersonAngle;
    }
}

void CameraManager::OnDestroy() {
    traceKey_.Reset();
    core::ReleaseInstance(Instance, this);
}

// ---- mode, angle, target, lens ------------------------------------------------------------------

void CameraManager::SetCameraMode(CameraMode RequestedMode, bool /*forceJumpPos*/) {
    // Read before it is overwritten, so that the jump below happens on entering a showroom or
    // changing between the two, and not when the same mode is requested again.
    const CameraMode previousMode = CurrentCameraMode;
    CurrentCameraMode = RequestedMode;
    SetNearClip(NearClip);
    UpdateFOV(false);
    // Half mode is switched off first because SetCameraFOV applies whichever mode is active. Every
    // mode change therefore starts at 60 degrees with the normal near clip, even in first person,
    // until SetCameraAngle is called.
    SetCameraFOV(DefaultFieldOfView);
    if (IsShowroom(RequestedMode) && previousMode != RequestedMode && garageTargetTransform) {
        engine::Log::Debug(debugLogging, "Force setting pos");
        transform().SetPositionAndRotation(garageTargetTransform->position(),
                                           garageTargetTransform->rotation());
        // The orbit blends from the cached position; a stale one would pull the camera back to
        // where it stood before the jump.
        UpdateCameraCache();
    }
    if (RequestedMode == CameraMode::Ingame) SeedFollowState();
    if (SoundManager* sound = SoundManager::Instance) {
        if (RequestedMode == CameraMode::Ingame)
            sound->PauseSound(SoundManager::SoundList::MenuMusic);
        else
            sound->UnPauseSound(SoundManager::SoundList::MenuMusic);
    }
}

// A fresh follow state at the target: without it the first sample after a level entry (or a flip, which
// re-enters the level) would take a heading from wherever the target was before, and keep it for as
// long as the bike stands still.
void CameraManager::SeedFollowState() {
    LastVelocity = Vector3::zero;
    HasBeenTeleported = false;
    LookChangePercent = 0;
    // With no target yet there is nothing to seed the position and heading from, so
    // SetFollowTarget has to come before the in-game mode.
    if (!ActiveFollowTarget) return;
    LastPosition = ActiveFollowTarget->position();
    LastTargetAngle = ActiveFollowTarget->eulerAngles().y;
}

void CameraManager::SetCameraAngle(int /*AngleID*/, bool IsUserSet) {
    // Works on the CameraAngle field, which the caller sets beforehand. NextCameraAngle may step
    // one past the last angle, and this check turns that into the third-person angle, which closes
    // the cycle.
    if (!ValidAngle(CameraAngle)) CameraAngle = ThirdPersonAngle;
    // Ending the wait also drops the manual yaw in the chase view, since UpdateIngameCam adds it
    // only while the wait is running.
    remainingWaitTimeForAutoControl = 0;
    activeManualZoomChange = 0;
    activeManualHeightChange = 0;
    if (CurrentCameraMode == CameraMode::Ingame) {
        if (IsFirstPerson()) {
            SetNearClip(FirstPersonNearClip);
            UpdateFOV(true);
        } else {
            SetNearClip(NearClip);
            UpdateFOV(false);
            // Starts at the new angle's rest height. Otherwise the third-person view would ease
            // there from the previous angle's height at 1 unit/s, taking 4 seconds over a gap of 4
            // units.
            lastWantedHeightAdjustment = AngleHeights[CameraAngle];
        }
    }
    if (IsUserSet && IngameMessageManager::Instance) {
        std::string message = AngleMessageHead;
        message += AngleNames[CameraAngle];
        message += AngleMessageTail;
        IngameMessageManager::Instance->ShowMessage(message, 1, 0.2f, true);
    }
    // Saved after the range check, so the stored value is a valid index, whether the player or a
    // sequence chose the angle.
    engine::PreferenceStore::Get().SetInt(CameraAngleKey, CameraAngle);
    engine::Log::Debug(debugLogging, "CameraManager: angle {} ({}).", CameraAngle,
                       IsUserSet ? "player" : "sequence");
}

void CameraManager::NextCameraAngle() {
    HasCameraAngleBeenChangedThisSession = true;
    ++CameraAngle;
    SetCameraAngle(CameraAngle, true);
}

void CameraManager::SetFollowTarget(engine::Transform* target) {
    // Only the target changes here. The remembered position and heading still belong to the old
    // one until SeedFollowState runs or the chase measures new motion.
    ActiveFollowTarget = target;
}

void CameraManager::SetCameraFOV(float fieldOfView) {
    // The full value is kept apart from the lens value, so that half mode can be switched on and
    // off without losing it.
    ActiveFOVFull = fieldOfView;
    if (MainCamera) MainCamera->fieldOfView = fieldOfView;
    UpdateFOV(IsHalfFOVMode);
}

void CameraManager::UpdateFOV(bool UseHalfed) {
    // Half mode halves the distance from 60 degrees, not the angle itself: a full value of 80
    // becomes 70, and 60 stays 60.
    IsHalfFOVMode = UseHalfed;
    if (MainCamera)
        MainCamera->fieldOfView =
            (UseHalfed ? 0.5f : 1.0f) * (ActiveFOVFull - DefaultFieldOfView) + DefaultFieldOfView;
}

void CameraManager::SetNearClip(float distance) {
    if (MainCamera) MainCamera->nearClipPlane = distance;
}

void CameraManager::SetUnderwaterEffects(bool active) {
    // LateUpdate calls this every frame; the overlay is touched only when the state changes.
    if (active == UnderwaterEffectActive) return;
    UnderwaterEffectActive = active;
    if (UnderwaterUIOverlay) UnderwaterUIOverlay->SetActive(active);
}

// ---- world wrap and the pose cache --------------------------------------------------------------

void CameraManager::SeamlessTeleport(Vector3 movement) {
    // Camera and remembered position move by the same amount, so the wrap does not count as
    // motion. The flag makes UpdateIngameCam wait until the target has followed.
    LastPosition = LastPosition + movement;
    transform().SetPosition(transform().position() + movement);
    HasBeenTeleported = true;
}

void CameraManager::UpdateCameraCache() {
    cachedMainCameraPosition = transform().position();
    cachedMainCameraRotation = transform().rotation();
}

// ---- each frame -----------------------------------------------------------------------------------

void CameraManager::Update() {
    if (Instance != this) return;
    UpdateCameraCache();
    const float unscaledDelta = engine::Time::unscaledDeltaTime();
    // With no player input pending, the orbit advances by 0.1 radians per second, about 63 seconds
    // a turn, while height and zoom return to zero at 1 unit/s. Unscaled time keeps this going
    // when the game's time scale is zero.
    if (IsShowroom(CurrentCameraMode) && remainingWaitTimeForAutoControl <= 0) {
        activeManualAngleChange += OrbitRate * unscaledDelta;
        if (!engine::Mathf::Approximately(activeManualHeightChange, 0))
            activeManualHeightChange = engine::Mathf::MoveTowards(activeManualHeightChange, 0, unscaledDelta);
        if (!engine::Mathf::Approximately(activeManualZoomChange, 0))
            activeManualZoomChange = engine::Mathf::MoveTowards(activeManualZoomChange, 0, unscaledDelta);
    }
    // Runs after the showroom step, so the orbit resumes in the frame after the wait ends. The
    // value may end slightly below zero, which is why the tests elsewhere compare with <= 0 and >
    // 0.
    if (remainingWaitTimeForAutoControl > 0 && !isManualTouchActive)
        remainingWaitTimeForAutoControl -= unscaledDelta;
}

void CameraManager::LateUpdate() {
    if (Instance != this) return;
    switch (CurrentCameraMode) {
        case CameraMode::Menu:
            break;
        case CameraMode::Garage:
            UpdateShowroomOrbit(GarageRadius, GarageLookLift, true);
            break;
        case CameraMode::RiderSelect:
            UpdateShowroomOrbit(RiderSelectRadius, RiderSelectLookLift, false);
            break;
        case CameraMode::Ingame:
            // Without a target the camera keeps its pose, but the underwater check below still
            // runs.
            if (!ActiveFollowTarget) break;
            if (IsFirstPerson())
                UpdateFirstPersonCam(transform());
            else
                UpdateIngameCam(transform(), *ActiveFollowTarget, Vector3::zero,
                                CameraAngle == CinematicChaseAngle
                                    ? CinematicBlendRate * engine::Time::deltaTime()
                                    : 1.0f);
            break;
    }
    SetUnderwaterEffects(MainCameraWaterDetectionHandler && MainCameraWaterDetectionHandler->IsInWater);
}

void CameraManager::UpdateShowroomOrbit(float radius, float lookLift, bool easeWorkshopOffset) {
    engine::Transform& camera = transform();
    const float angle = activeManualAngleChange;
    const float orbitRadius = activeManualZoomChange + radius;
    // The angle is in radians and the circle is centred on the world origin; the target only
    // decides where the camera looks. A positive manual height lowers the camera. At angle 0,
    // radius 2 and no manual values the point is (2, -2, 0).
    const Vector3 orbitPoint = Vector3::right * (engine::Mathf::Cos(angle) * orbitRadius) +
                               Vector3::forward * (engine::Mathf::Sin(angle) * orbitRadius) +
                               Vector3::down * OrbitDepth + Vector3::down * activeManualHeightChange;
    // The goal lies 0.35 units behind the orbit point along the current view direction. Blending
    // starts from the pose cached in Update, so both the drift and a player's change arrive
    // smoothly.
    camera.SetPosition(Vector3::Lerp(cachedMainCameraPosition, orbitPoint - OrbitPullIn * camera.forward(),
                                     Clamp01(OrbitBlendRate * engine::Time::unscaledDeltaTime())));
    Vector3 look = Vector3::up * lookLift;
    if (easeWorkshopOffset) {
        const bool workshopOpen = ScreenManager::instance && ScreenManager::instance->IsScreenActive(
                                                                 ScreenManager::ScreenType::BikeCustomise);
        // While the workshop is open the look point slides 0.25 units to the camera's right, which
        // moves the bike left in the picture. At 1 unit/s that takes a quarter of a second. The
        // goal is recomputed each frame because the camera's right turns with the orbit.
        angleAdjustment = Vector3::MoveTowards(
            angleAdjustment, workshopOpen ? camera.right() * WorkshopLookOffset : Vector3::zero,
            engine::Time::deltaTime());
        look = look + angleAdjustment;
    }
    if (ActiveFollowTarget) camera.LookAt(ActiveFollowTarget->position() + look);
}

void CameraManager::UpdateFirstPersonCam(engine::Transform& cameraTransform) {
    const VehicleData* vehicle = ActiveVehicle();
    const engine::Transform* view = vehicle ? vehicle->Camera1stPersonTransform.get() : nullptr;
    // Without an active vehicle or its view transform the camera stays where it is.
    if (!view) return;
    // The position is taken over exactly so the camera cannot lag behind the bike, while the
    // rotation is smoothed to soften jolts.
    cameraTransform.SetPositionAndRotation(
        view->position(), Quaternion::Slerp(cameraTransform.rotation(), view->rotation(),
                                            FirstPersonRotationRate * engine::Time::deltaTime()));
}

void CameraManager::UpdateIngameCam(engine::Transform& cameraTransform, const engine::Transform& target,
                                    Vector3 targetOffset, float LerpValue) {
    const float unscaledDelta = engine::Time::unscaledDeltaTime();
    const Vector3 targetPosition = target.position() + targetOffset;

    // 1-3. The planar motion since the last frame gives the heading; after a world wrap, wait until the
    // target has been moved with the world.
    Vector3 motion = targetPosition - LastPosition;
    // Vertical motion is left out, so a jump or a fall neither counts as speed nor turns the
    // heading.
    motion.y = 0;
    if (HasBeenTeleported) {
        // After a wrap of 1000 units the remembered position has moved but the target may not
        // have: they are about 1000 apart and the frame is skipped. Once the target has moved too,
        // the gap is only its recent travel and following resumes. LastPosition must stay
        // untouched until then.
        if (Vector3::Distance(targetPosition, LastPosition) >= TeleportWaitDistance) return;
        HasBeenTeleported = false;
    }
    LastPosition = targetPosition;
    // A frame of zero length has no speed to measure.
    if (unscaledDelta > 0) {
        const Vector3 velocity = motion / unscaledDelta;
        // Below this speed the last heading is kept, so a bike standing or barely rolling does not
        // swing the camera around.
        if (velocity.magnitude() > HeadingMinimumSpeed) {
            LastVelocity = Vector3::Lerp(LastVelocity, velocity, Clamp01(unscaledDelta * HeadingBlendRate));
            // Taking x before z makes 0 degrees point along +z and 90 along +x, matching the yaw
            // rotation below: a velocity of (10, 0, 10) gives 45.
            LastTargetAngle = engine::Mathf::Atan2(LastVelocity.x, LastVelocity.z) * engine::Mathf::Rad2Deg;
        }
    }

    // 4. Height.
    if (CameraAngle == ThirdPersonAngle)
        lastWantedHeightAdjustment = EaseWithManual(lastWantedHeightAdjustment, AngleHeights[CameraAngle],
                                                    activeManualHeightChange, unscaledDelta);
    else
        lastWantedHeightAdjustment = activeManualHeightChange + AngleHeights[CameraAngle];

    // 5. Yaw, with the manual offset while the player is adjusting.
    const float manualYaw = remainingWaitTimeForAutoControl > 0 ? activeManualAngleChange : 0;
    // LerpAngle takes the short way round: from 350 towards 10 a 5 % step gives 351. When the wait
    // ends the manual yaw drops out of the goal, and the camera swings back behind the heading at
    // the same rate.
    const float cameraYaw = engine::Mathf::LerpAngle(
        cameraTransform.eulerAngles().y, LastTargetAngle + manualYaw, Clamp01(YawBlendRate * unscaledDelta));
    const Quaternion yaw = Quaternion::Euler(0, cameraYaw, 0);

    // 6. Distance.
    if (CameraAngle == ThirdPersonAngle)
        lastFPDistance =
            EaseWithManual(lastFPDistance, ThirdPersonDistance, activeManualZoomChange, unscaledDelta);
    else
        lastFPDistance = activeManualZoomChange + ThirdPersonDistance;

    // 7. Where the camera stands on the ground plane.
    Vector3 standPoint;
    // These two angles keep a fixed distance of 15, so manual zoom does not affect them.
    if (CameraAngle == FarAngle || CameraAngle == CinematicChaseAngle) {
        standPoint = targetPosition + yaw * (Vector3::back * FarDistance);
    } else if (CameraAngle == SideAngle) {
        const VehicleData* vehicle = ActiveVehicle();
        const engine::Transform* view =
            vehicle && vehicle->Camera3rdPersonTransform ? vehicle->Camera3rdPersonTransform.get() : &target;
        // Stands 2.5 units to the left and 2.5 behind, about 3.5 in all, by the axes of the view
        // transform or, without one, the target's. The smoothed yaw and the manual offsets for yaw
        // and zoom play no part here.
        standPoint = targetPosition - (view->right() + view->forward()) * SideOffset;
    } else {
        // With heading 90 and distance 6 the offset (0, 0, -6) turns into (-6, 0, 0), behind a
        // bike riding along +x.
        standPoint = targetPosition + yaw * (Vector3::back * lastFPDistance);
    }

    // 8. Position.
    const float blend = Clamp01(LerpValue);
    // Only x and z of the stand point are used; the height comes from the target, so a tilted bike
    // cannot push the camera up or down through its axes. LookChangePercent is still the previous
    // frame's value here, as UpdatePitchFollow runs after the move.
    const Vector3 wanted{
        standPoint.x, targetPosition.y + lastWantedHeightAdjustment + LookChangePercent * PitchFollowHeight,
        standPoint.z};
    // At blend 1 the camera lands exactly on the wanted point, and the smoothness comes from the
    // eased yaw, height and distance. Only the cinematic angle blends the position itself.
    cameraTransform.SetPosition(Vector3::Lerp(cameraTransform.position(), wanted, blend));

    // 9-10. Pitch follow, then look at the target.
    UpdatePitchFollow(cameraYaw, target);
    const Vector3 lookPoint = targetPosition + Vector3::up * LookLifts[CameraAngle];
    // Needs the position set above. The extra pitch is multiplied on the right, so it tilts the
    // camera about its own sideways axis whichever way it faces.
    const Quaternion look = Quaternion::LookRotation(lookPoint - cameraTransform.position()) *
                            Quaternion::Euler(LookChangePercent * PitchFollowDegrees, 0, 0);
    cameraTransform.SetRotation(Quaternion::Slerp(cameraTransform.rotation(), look, blend));
}

// Nose down (pitch T..180) or nose up (180..360 - T): the camera rises and tilts to keep the road in
// view, by the factors of whether it looks at the target from behind or from in front.
void CameraManager::UpdatePitchFollow(float cameraYaw, const engine::Transform& target) {
    const Vector3 targetAngles = target.eulerAngles();
    const float pitch = engine::Mathf::Repeat(targetAngles.x, 360);
    // DeltaAngle handles the wrap at 360: a camera yaw of 10 and a target yaw of 350 are 20
    // degrees apart, so the camera counts as behind.
    const bool behind = engine::Mathf::Abs(engine::Mathf::DeltaAngle(cameraYaw, targetAngles.y)) <= 90;
    // Two thresholds stop the effect from flickering on small bumps: it starts at 15 degrees of
    // pitch and, once active, holds until the pitch falls below 5.
    const float threshold = LookChangePercent == 0 ? PitchThresholdAtRest : PitchThresholdFollowing;
    const float maxStep = PitchFollowRate * engine::Time::unscaledDeltaTime();

    float wanted;
    if (pitch >= threshold && pitch <= 180) {
        // At pitch 60 while following, the depth is (60 - 5) / 175 = 0.31; from behind that gives
        // 0.19, which is 0.57 units of height and 1.9 degrees.
        const float depth = engine::Mathf::Min((pitch - threshold) / (180 - threshold), 1.0f);
        wanted = (behind ? PitchFollowBehindNoseDown : PitchFollowBehindNoseUp) * depth;
    } else if (pitch >= 180 && pitch <= 360 - threshold) {
        // Both differences are negative, so the depth is positive: pitch 300 while following gives
        // -55 / -175 = 0.31, and from behind -0.47, which lowers the camera by 1.4 units.
        const float depth = engine::Mathf::Min((pitch - (360 - threshold)) / (180 - (360 - threshold)), 1.0f);
        wanted = (behind ? PitchFollowBehindNoseUp : PitchFollowBehindNoseDown) * depth;
    } else {
        // Near level the effect fades at 2 per second. It has to reach exactly 0, because the
        // comparison above uses that to bring back the higher threshold.
        LookChangePercent = engine::Mathf::MoveTowards(LookChangePercent, 0, maxStep);
        return;
    }
    // Only growth is limited in speed. With 0.2 wanted, a current 0.5 drops to 0.2 at once, while
    // 0.1 climbs step by step. A value of the opposite sign also moves in steps, passing through
    // zero.
    const bool beyond = wanted >= 0 ? LookChangePercent > wanted : LookChangePercent < wanted;
    LookChangePercent = beyond ? wanted : engine::Mathf::MoveTowards(LookChangePercent, wanted, maxStep);
}

// ---- manual control -------------------------------------------------------------------------------

void CameraManager::MoveAngleDelta(float delta) {
    RestartAutoControlWait();
    if (IsFirstPerson())
        activeManualAngleChange = Clamp(activeManualAngleChange - FirstPersonAngleGain * delta,
                                        -FirstPersonAngleLimit, FirstPersonAngleLimit);
    else
        activeManualAngleChange -= AngleGain * delta;
    OnManualCameraAction();
}

void CameraManager::MoveZoomDelta(float delta) {
    RestartAutoControlWait();
    // The offset is added to the rest distance of 6, so the limits keep the third-person camera
    // between 4 and 21 units away. A delta of 0.2 in a frame of 1/60 s adds 0.3. At a time scale
    // of zero nothing changes.
    activeManualZoomChange =
        Clamp(activeManualZoomChange + ZoomGain * delta * engine::Time::deltaTime(), ZoomMin, ZoomMax);
    OnManualCameraAction();
}

void CameraManager::MoveHeightDelta(float delta) {
    RestartAutoControlWait();
    const float dt = engine::Time::deltaTime();
    if (IsFirstPerson())
        activeManualHeightChange = Clamp(activeManualHeightChange - FirstPersonHeightGain * delta * dt,
                                         -FirstPersonHeightLimit, FirstPersonHeightLimit);
    else
        activeManualHeightChange =
            Clamp(activeManualHeightChange - HeightGain * delta * dt, HeightMin, HeightMax);
    OnManualCameraAction();
}

void CameraManager::MoveAngleDeltaGarage(float delta) {
    RestartAutoControlWait();
    // The same field holds radians in the showrooms, where it feeds the sine and cosine, and
    // degrees in game. One call turns by at most 0.2 radians, about 11 degrees, so a fast swipe
    // cannot spin the view.
    activeManualAngleChange += Clamp(delta, -GarageAngleStepLimit, GarageAngleStepLimit);
}

void CameraManager::MoveZoomDeltaGarage(float delta) {
    RestartAutoControlWait();
    // Applied directly, without frame time. The limits keep the orbit radius positive: 1 to 4
    // around the bike's 2, and 1.5 to 4.5 around the rider's 2.5.
    activeManualZoomChange = Clamp(activeManualZoomChange + delta, GarageZoomMin, GarageZoomMax);
}

void CameraManager::MoveHeightDeltaGarage(float delta) {
    RestartAutoControlWait();
    activeManualHeightChange =
        Clamp(activeManualHeightChange + GarageHeightGain * delta, GarageHeightMin, GarageHeightMax);
}

void CameraManager::OnManualCameraAnyDrags() {
    // Stops the countdown in Update, so each drag has to end in OnManualCameraDragEnd or automatic
    // control would not return by waiting.
    isManualTouchActive = true;
}

void CameraManager::OnManualCameraDragEnd() {
    isManualTouchActive = false;
}

void CameraManager::ResetManualCameraMovement(bool /*userControlled*/) {
    // The angle is cleared only here. ResetUserManualCameraMovement leaves it alone, so a showroom
    // orbit carries on from where it is instead of jumping to its start.
    activeManualAngleChange = 0;
    ResetUserManualCameraMovement();
}

void CameraManager::ResetUserManualCameraMovement() {
    remainingWaitTimeForAutoControl = 0;
    activeManualZoomChange = 0;
    activeManualHeightChange = 0;
}

engine::Vector2 CameraManager::ConvertToConsistentDrag(engine::Vector2 pixelDelta) const {
    // Scales pixels to the interface's design size, so a swipe across the same share of the screen
    // turns the camera equally at any resolution. With 1920 pixels for 1280 design units, 192
    // pixels become 128.
    return {pixelDelta.x / cachedWidth * cachedUIRootWidth, pixelDelta.y / cachedHeight * cachedUIRootHeight};
}

// The first manual change of a player record tells the player how to undo it.
void CameraManager::OnManualCameraAction() {
    SaveDataManager* save = SaveDataManager::Instance;
    if (!save || save->PlayerAnalytics.HasHadCameraDoubleTapHint) return;
    if (IngameMessageManager::Instance)
        IngameMessageManager::Instance->ShowMessage(ManualCameraHint, 5, 0.5f, true);
    // Set and saved straight away, even when no message manager was there to show the hint, so it
    // is not tried again for this record.
    save->PlayerAnalytics.HasHadCameraDoubleTapHint = true;
    save->SaveSingle(SaveDataManager::SaveDataTypes::SavedData_Analytics);
}

// ---- interface refresh ----------------------------------------------------------------------------

engine::Sequence CameraManager::ForceUpdateUI() {
    co_await RefreshGameUIBugfix();
    co_await engine::NextFrame();
    if (ScreenManager* screens = ScreenManager::instance) {
        // Works on a copy, because hiding and showing screens can change the live list during the
        // loop. The screens are rebuilt from the last entry to the first, with a frame after each
        // step for the change to take effect.
        const std::vector<ScreenManager::ScreenType> open = screens->activeScreens;
        for (auto type = open.rbegin(); type != open.rend(); ++type) {
            screens->HideScreen(*type);
            co_await engine::NextFrame();
            screens->SetScreen(*type, false, true);
            co_await engine::NextFrame();
        }
    }
    if (uiRootPanel) {
        uiRootPanel->Refresh();
        uiRootPanel->RebuildAllDrawCalls();
    }
    co_await engine::NextFrame();
    // Anchors are recomputed a frame after the draw calls are rebuilt. The panels are tested again
    // because they may have gone during the wait.
    if (uiRootPanel) uiRootPanel->ResetAndUpdateAnchors();
    if (ingameUIPanel) ingameUIPanel->ResetAndUpdateAnchors();
    co_await engine::NextFrame();
    // The instance is looked up afresh after the waits. Only when the in-game screen is the active
    // one does the refresh end by lifting the pause and hiding the banner.
    if (ScreenManager::instance &&
        ScreenManager::instance->activeScreen == ScreenManager::ScreenType::Ingame) {
        if (GameManager::Instance) GameManager::Instance->SetPausedState(false);
        HideBanner();
    }
}

// Blinks the in-game panel off and on, invisibly, so every widget on it rebuilds for the new layout.
engine::Sequence CameraManager::RefreshGameUIBugfix() {
    if (ingameUIPanel) {
        // The handle tells after each wait whether the panel still exists. The object reference
        // cannot tell, so it may be used only after the handle has been tested.
        engine::Handle<engine::Panel> panel = ingameUIPanel;
        engine::GameObject& object = panel->gameObject();
        const bool wasActive = object.activeSelf();
        panel->SetAlpha(0);
        // Each round takes two frames, so the full blink lasts ten, with alpha 0 hiding it from
        // the player.
        for (int toggle = 0; toggle < RefreshToggleCount && panel; ++toggle) {
            object.SetActive(false);
            co_await engine::NextFrame();
            if (!panel) break;
            object.SetActive(true);
            co_await engine::NextFrame();
        }
        if (panel) {
            // A panel that was inactive before the blink goes back to inactive, and the alpha is
            // restored either way.
            object.SetActive(wasActive);
            panel->SetAlpha(1);
        }
    }
    co_await engine::NextFrame();
    HideBanner();
}
