/*
 * Turns touch and wheel input into calls on the camera through the member pointers in controls_.
 * Each drag event first counts the dragging touches that qualify: exactly two zoom, and any other
 * number turns and raises. The pinch distance carries over from one event to the next, so the end
 * of a drag or of the pinch has to clear its flag.
 */
#include "vehicle/CameraDragArea.h"

#include "vehicle/CameraManager.h"

namespace {

// Design units of drag per unit of turn and of height.
constexpr float TurnDivisor = -360;
constexpr float RaiseDivisor = 180;
// Pixels of pinch per unit of zoom, and wheel steps per unit of zoom.
constexpr float PinchDivisor = 100;
constexpr float ScrollDivisor = 10;

}  // namespace

void CameraDragArea::OnDrag(engine::Vector2 delta) {
    CameraManager* camera = CameraManager::Instance;
    if (!camera) return;
    camera->OnManualCameraAnyDrags();
    const engine::WidgetEvents::Pointer* pinch[2] = {nullptr, nullptr};
    int dragging = 0;
    for (const engine::WidgetEvents::Pointer& touch : engine::WidgetEvents::activeTouches()) {
        if (!touch.dragStarted || !CountsTouch(touch)) continue;
        if (dragging < 2) pinch[dragging] = &touch;
        ++dragging;
    }
    if (dragging == 2) {
        const float distance = engine::Vector2::Distance(pinch[0]->position, pinch[1]->position);
        // A pinch's first event only records the distance. Closing from 200 to 150 pixels then
        // passes (200 - 150) / 100 = 0.5; spreading the fingers passes a negative value.
        if (LastFramePinch) (camera->*controls_.zoom)((LastPinchDistance - distance) / PinchDivisor);
        LastFramePinch = true;
        LastPinchDistance = distance;
        return;
    }
    const engine::Vector2 converted = camera->ConvertToConsistentDrag(delta);
    (camera->*controls_.turn)(converted.x / TurnDivisor);
    (camera->*controls_.raise)(converted.y / RaiseDivisor);
    LastFramePinch = false;
}

void CameraDragArea::OnDragEnd() {
    LastFramePinch = false;
    if (CameraManager::Instance) CameraManager::Instance->OnManualCameraDragEnd();
}

void CameraDragArea::OnDoubleClick() {
    if (CameraManager::Instance) CameraManager::Instance->ResetManualCameraMovement(true);
}

void CameraDragArea::OnScroll(float delta) {
    if (CameraManager* camera = CameraManager::Instance) (camera->*controls_.zoom)(delta / ScrollDivisor);
}

bool CameraDragArea::CountsTouch(const engine::WidgetEvents::Pointer& touch) const {
    return !controls_.onlyTouchesOverArea || touch.current.get() == &gameObject();
}
