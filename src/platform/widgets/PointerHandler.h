// What a component implements to hear the touches on its widget. Add it as a second base of a
// component on the same object as a touchable widget; WidgetEvents calls the handlers of every
// enabled component there. During a call, WidgetEvents::currentTouch() is the touch that caused it.
// Deltas and positions are screen pixels.
#pragma once

#include "platform/engine/Vector.h"

namespace engine {

class PointerHandler {
public:
    virtual ~PointerHandler() = default;

    // Down when a touch lands on the widget, up when it lifts (wherever it is then).
    virtual void OnPress(bool /*isDown*/) {}
    // Released over the widget it landed on, without having been dragged.
    virtual void OnClick() {}
    // The second click on the same widget within WidgetEvents::doubleClickTime.
    virtual void OnDoubleClick() {}
    // The touch moved further than the drag threshold; then every move, then the release.
    virtual void OnDragStart() {}
    virtual void OnDrag(Vector2 /*delta*/) {}
    virtual void OnDragEnd() {}
    // A mouse wheel over the widget (positive away from the user).
    virtual void OnScroll(float /*delta*/) {}
    // The mouse pointer came over the widget or left it.
    virtual void OnHover(bool /*isOver*/) {}
};

}  // namespace engine
