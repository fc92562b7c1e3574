/*
 * Passes one frame's touches, mouse movement and wheel to WidgetEvents, in that order. A record
 * shared by all instances holds the last frame handled and the last mouse position, so further
 * instances do nothing in that frame.
 */
#include "platform/widgets/WidgetInput.h"

#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/widgets/WidgetEvents.h"

namespace engine {
namespace {

struct HandOver {
    // Starts at -1 so that the first Update is not mistaken for a repeat.
    int64_t frame = -1;
    Vector2 mouse{-1, -1};
};

HandOver& LastHandOver() {
    static HandOver last;
    return last;
}

WidgetEvents::Phase PhaseOf(Touch::Phase phase) {
    switch (phase) {
        case Touch::Phase::Began:
            return WidgetEvents::Phase::Began;
        case Touch::Phase::Moved:
            return WidgetEvents::Phase::Moved;
        case Touch::Phase::Stationary:
            return WidgetEvents::Phase::Stationary;
        case Touch::Phase::Ended:
            return WidgetEvents::Phase::Ended;
        case Touch::Phase::Canceled:
            return WidgetEvents::Phase::Canceled;
    }
    // A value outside the named phases ends the touch without a click.
    return WidgetEvents::Phase::Canceled;
}

}  // namespace

void WidgetInput::Update() {
    HandOver& last = LastHandOver();
    if (last.frame == Time::frameCount()) return;
    last.frame = Time::frameCount();

    const int touches = Input::touchCount();
    for (int i = 0; i < touches; ++i) {
        const Touch& touch = Input::GetTouch(i);
        WidgetEvents::Touch(touch.fingerId, PhaseOf(touch.phase), touch.position);
    }
    const Vector3 mouse = Input::mousePosition();
    const Vector2 pointer{mouse.x, mouse.y};
    if (touches == 0 && (pointer.x != last.mouse.x || pointer.y != last.mouse.y))
        WidgetEvents::Hover(pointer);
    // Remembered even while touches suppress hovering, so movement made during a touch is not
    // reported as a hover after it ends.
    last.mouse = pointer;
    const float wheel = Input::mouseScrollDelta().y;
    if (wheel != 0) WidgetEvents::Scroll(pointer, wheel);
}

void WidgetInput::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) WidgetEvents::CancelAll();
}

void WidgetInput::OnApplicationPause(bool paused) {
    if (paused) WidgetEvents::CancelAll();
}

}  // namespace engine
