// The in-game camera drag area, full screen behind the driving controls: drags turn and raise the
// follow camera, pinches and the wheel zoom it, a double tap resets it. Drags that start on other
// widgets can be forwarded (ExtDrag). With a controller, the right stick turns and raises the camera.
#pragma once

#include "vehicle/CameraDragArea.h"
#include "vehicle/CameraManager.h"

class PlayerDragHandler : public CameraDragArea {
public:
    static constexpr const char* RightStickHorizontal = "right_analog_horizontal";
    static constexpr const char* RightStickVertical = "right_analog_vertical";

    // The first handler created keeps the accessor.
    static inline PlayerDragHandler* Instance = nullptr;

    PlayerDragHandler()
        : CameraDragArea({&CameraManager::MoveAngleDelta, &CameraManager::MoveZoomDelta,
                          &CameraManager::MoveHeightDelta, true}) {}

    void ExtDrag(engine::Vector2 delta) { OnDrag(delta); }
    void ExtDragEnd() { OnDragEnd(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
