// What both camera drag areas share: a touch area that turns the camera by one-finger drags, zooms by
// two-finger pinches and the mouse wheel, and resets manual control on a double tap. While a finger
// drags on it, the camera's wait before automatic control stands still. The in-game area and the
// showroom area differ in which touches take part in a pinch and in which camera controls they drive.
#pragma once

#include "platform/engine/Component.h"
#include "platform/widgets/PointerHandler.h"
#include "platform/widgets/WidgetEvents.h"

class CameraManager;

class CameraDragArea : public engine::Component, public engine::PointerHandler {
public:
    // The previous drag event was part of a pinch, and how far apart the fingers were then (pixels).
    bool LastFramePinch = false;
    float LastPinchDistance = 0;

    void OnDrag(engine::Vector2 delta) override;
    void OnDragEnd() override;
    void OnDoubleClick() override;
    void OnScroll(float delta) override;

protected:
    using CameraControl = void (CameraManager::*)(float);
    struct Controls {
        CameraControl turn, zoom, raise;
        // Only touches over this area take part in a pinch (else every dragging touch does).
        bool onlyTouchesOverArea;
    };
    explicit CameraDragArea(const Controls& controls) : controls_(controls) {}

private:
    bool CountsTouch(const engine::WidgetEvents::Pointer& touch) const;

    Controls controls_;
};
