// The interface's event dispatcher: turns pointer samples into widget events.
//
// Put one on the object of each WidgetRoot whose widgets take touches. Samples come in through the
// static functions below (the input adapter feeds them from the platform's touches and mouse; tests
// call them directly), in screen pixels with the origin at the bottom-left and y up. A touch belongs
// to the topmost touchable widget under it when it lands, searching roots from the highest depth down
// and, in each, panels and widgets from the front; that widget's PointerHandlers then hear:
//   press (down) -> [drag start -> drag ... -> drag end] -> press (up) -> click -> double click
// A release over the widget it landed on without a drag is a click; a second click on the same widget
// within `doubleClickTime` seconds (real time), near the first, is also a double click. Several
// touches are tracked at once (pinches): `activeTouches` lists them with the widget each is over.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Vector.h"

namespace engine {

class GameObject;
class Widget;

class WidgetEvents : public Component {
public:
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };

    struct Pointer {
        int id = 0;  // touches from 0 up; mouse buttons -1 (left), -2 (right), -3 (middle)
        Vector2 position, delta, totalDelta, pressPosition;
        Handle<GameObject> pressed;  // the widget's object it landed on; null on empty space
        Handle<GameObject> current;  // the widget's object it is over now
        bool dragStarted = false;
        double pressTime = 0;
        bool isMouse() const { return id < 0; }

    private:
        friend class WidgetEvents;
        Handle<WidgetEvents> owner_;  // the dispatcher whose root it landed on (its settings apply)
    };

    WidgetEvents() { receivesFrameCallbacks_ = false; }

    float touchDragThreshold = 40;  // pixels a touch travels before it drags
    float mouseDragThreshold = 4;
    float doubleClickTime = 0.35f;

    // ---- samples
    static void Touch(int id, Phase phase, Vector2 position);
    // The mouse pointer moved with no button held.
    static void Hover(Vector2 position);
    static void Scroll(Vector2 position, float delta);
    // Ends every touch without clicks (focus lost, the app paused).
    static void CancelAll();

    // ---- for handlers
    // The touch whose event is being delivered; nullptr outside a delivery.
    static const Pointer* currentTouch();
    static const std::vector<Pointer>& activeTouches();
    static GameObject* hoveredObject();
    // The topmost touchable widget under a point, over all roots that take touches.
    static Widget* RaycastAll(Vector2 position);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static Widget* Raycast(Vector2 position, WidgetEvents*& owner);
    static void Begin(int id, Vector2 position);
    static void Move(int id, Vector2 position);
    static void Release(int id, Vector2 position, bool canceled);
    static Pointer* Find(int id);
};

}  // namespace engine
