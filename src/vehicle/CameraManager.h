// The main camera: the static menu view, the showroom orbits of the garage and the rider select, and
// the in-game follow camera with its five angles (third person, first person, side, far, cinematic
// chase). Drags, pinches, the mouse wheel and the right stick adjust angle, height and zoom for a
// while; a double tap resets them. The manager also caches the camera's pose once a frame, moves with
// the world when the map wraps, shows the underwater overlay, and runs the two interface refresh
// sequences the screen layer needs after banner changes.
//
// The in-game views are computed after every other update (LateUpdate, after the physics layer has
// written the interpolated pose of the bike), so the camera follows the pose that is drawn and carries
// no jitter from the fixed step. Manual control and the orbits run on unscaled time: the camera moves
// while the game is paused.
#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/TraceKeys.h"
#include "platform/engine/Vector.h"

namespace engine {
class Camera;
class Panel;
class WidgetRoot;
}  // namespace engine

class WaterDetectionHandler;

class CameraManager : public engine::Component {
public:
    enum class CameraMode { Menu = 0, Garage = 1, RiderSelect = 2, Ingame = 3 };
    // The in-game angles, in the order the camera button cycles through them.
    static constexpr int ThirdPersonAngle = 0, FirstPersonAngle = 1, SideAngle = 2, FarAngle = 3,
                         CinematicChaseAngle = 4, AngleCount = 5;
    // The name each angle is announced with.
    static constexpr std::string_view AngleNames[AngleCount] = {
        "3RD PERSON CAMERA", "1ST PERSON CAMERA", "SIDE CAMERA", "FAR CAMERA", "CINEMATIC CHASE CAMERA"};
    static constexpr const char* CameraAngleKey = "CameraAngle";

    // The first manager created keeps the accessor.
    static inline CameraManager* Instance = nullptr;

    // ---- scene data
    // The camera's lens; found on this object at creation when the scene has not wired it.
    engine::Handle<engine::Camera> MainCamera;
    engine::Handle<engine::GameObject> UnderwaterUIOverlay;
    // Where the camera jumps when a showroom view is entered.
    engine::Handle<engine::Transform> garageTargetTransform;
    engine::Handle<engine::WidgetRoot> mainUIRoot;
    engine::Handle<engine::Panel> uiRootPanel;
    engine::Handle<engine::Panel> ingameUIPanel;
    // The water detector on this object; found at creation when the scene has not wired it.
    engine::Handle<WaterDetectionHandler> MainCameraWaterDetectionHandler;
    bool debugLogging = false;

    // ---- mode and angle
    CameraMode CurrentCameraMode = CameraMode::Menu;
    // Persisted under CameraAngleKey; out of range counts as third person.
    int CameraAngle = ThirdPersonAngle;
    bool HasCameraAngleBeenChangedThisSession = false;
    // What the in-game and showroom views aim at.
    engine::Handle<engine::Transform> ActiveFollowTarget;

    // ---- follow state
    engine::Vector3 LastPosition = engine::Vector3::zero;
    engine::Vector3 LastVelocity = engine::Vector3::zero;
    // The smoothed heading of the target's planar motion, degrees.
    float LastTargetAngle = 0;
    bool HasBeenTeleported = false;
    // Pitch follow: raises and tilts the camera as the target noses down or up (-1.5 .. 0.6).
    float LookChangePercent = 0;
    float lastWantedHeightAdjustment = 3;
    float lastFPDistance = 6;

    // ---- lens
    float ActiveFOVFull = 60;
    bool IsHalfFOVMode = false;

    // ---- manual control
    // In game: a yaw offset in degrees; in the showroom: the orbit angle in radians.
    float activeManualAngleChange = 0;
    float activeManualHeightChange = 0;
    float activeManualZoomChange = 0;
    // A finger is on a camera drag area.
    bool isManualTouchActive = false;
    float remainingWaitTimeForAutoControl = 0;
    float waitTimeForAutoControl = 5;

    // ---- caches
    engine::Vector3 originalCameraPosition;
    engine::Quaternion originalCameraRotation;
    engine::Vector3 cachedMainCameraPosition;
    engine::Quaternion cachedMainCameraRotation;
    // Screen pixels at creation, and the interface root's design size in UI units.
    float cachedWidth = 1, cachedHeight = 1;
    float cachedUIRootWidth = 1280, cachedUIRootHeight = 720;
    // The showroom look offset, eased while the workshop is open.
    engine::Vector3 angleAdjustment = engine::Vector3::zero;

    bool UnderwaterEffectActive = false;

    // ---- mode, angle, target, lens
    void SetCameraMode(CameraMode RequestedMode, bool forceJumpPos);
    // Applies the stored CameraAngle (the id is not used); user changes are announced.
    void SetCameraAngle(int AngleID, bool IsUserSet);
    // What the in-game camera button and the controller's top button do.
    void NextCameraAngle();
    void SetFollowTarget(engine::Transform* target);
    void SetCameraFOV(float fieldOfView);
    void UpdateFOV(bool UseHalfed);
    void SetUnderwaterEffects(bool active);

    // ---- world wrap and the pose cache
    void SeamlessTeleport(engine::Vector3 movement);
    void UpdateCameraCache();
    engine::Vector3 GetCachedMainCameraPosition() const { return cachedMainCameraPosition; }

    // ---- manual control in game (each restarts the wait before automatic control)
    void MoveAngleDelta(float delta);
    void MoveZoomDelta(float delta);
    void MoveHeightDelta(float delta);
    // ---- manual control in the showroom
    void MoveAngleDeltaGarage(float delta);
    void MoveZoomDeltaGarage(float delta);
    void MoveHeightDeltaGarage(float delta);
    void OnManualCameraAnyDrags();
    void OnManualCameraDragEnd();
    // Angle, zoom, height and the wait to zero.
    void ResetManualCameraMovement(bool userControlled);
    // Zoom, height and the wait to zero; the angle stays (entering the garage, workshop or rider select).
    void ResetUserManualCameraMovement();
    // Screen pixels to UI design units, so a drag turns the camera alike on every screen.
    engine::Vector2 ConvertToConsistentDrag(engine::Vector2 pixelDelta) const;

    // ---- interface refresh
    // Re-lays-out the interface after the banner layout changed; awaited by the forced UI reload.
    engine::Sequence ForceUpdateUI();
    engine::Sequence RefreshGameUIBugfix();

    // After the game's LateUpdates (the bike's, the rider's), before the interface lays itself out.
    int ExecutionOrder() const override { return 5000; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The follow step of the third-person, side, far and cinematic angles.
    void UpdateIngameCam(engine::Transform& cameraTransform, const engine::Transform& target,
                         engine::Vector3 targetOffset, float LerpValue);
    void UpdateFirstPersonCam(engine::Transform& cameraTransform);
    void UpdatePitchFollow(float cameraYaw, const engine::Transform& target);
    void UpdateShowroomOrbit(float radius, float lookLift, bool easeWorkshopOffset);
    void SeedFollowState();
    void OnManualCameraAction();
    void RestartAutoControlWait() { remainingWaitTimeForAutoControl = waitTimeForAutoControl; }
    void SetNearClip(float distance);
    bool IsFirstPerson() const { return CameraAngle == FirstPersonAngle; }

    // The state trace's "camera": {"angle": the in-game angle, "pos": [x, y, z] of the camera, "target":
    // [x, y, z] of what it follows, or null}.
    engine::TraceKeys::Registration traceKey_;
};
