/*
 * Passes each press and drag step to the toolkit's handler first, then to the callbacks, handing
 * over the current touch.
 */
#include "ui/ExtendedButton.h"

const ExtendedButton::PointerData& ExtendedButton::Current() {
    static const PointerData none;
    const PointerData* touch = engine::WidgetEvents::currentTouch();
    return touch ? *touch : none;
}

void ExtendedButton::OnPress(bool isDown) {
    PointerListener::OnPress(isDown);
    if (isDown) {
        // A callback can be reset to empty after construction, and calling an empty std::function
        // throws, hence the checks.
        if (OnDownEvent) OnDownEvent(Current());
        if (onDown) onDown();
    } else {
        if (OnUpEvent) OnUpEvent(Current());
        if (onUp) onUp();
    }
}

void ExtendedButton::OnDragStart() {
    PointerListener::OnDragStart();
    if (OnBeginDragEvent) OnBeginDragEvent(Current());
}

void ExtendedButton::OnDrag(engine::Vector2 delta) {
    PointerListener::OnDrag(delta);
    if (OnDragEvent) OnDragEvent(Current());
}

void ExtendedButton::OnDragEnd() {
    PointerListener::OnDragEnd();
    if (OnEndDragEvent) OnEndDragEvent(Current());
}
