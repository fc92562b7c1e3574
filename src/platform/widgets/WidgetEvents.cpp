/*
 * Delivers pointer samples to the handlers on widgets, tracking each touch from press to release.
 * Begin finds the widget under the point and records a Pointer, Move updates it and decides when a
 * drag starts, and Release sends the closing events before dropping it. Notify makes the handler
 * calls and sets which pointer is current while they run. All dispatchers share one static state,
 * so a touch is tracked once however many roots exist. Handlers may call back into this code,
 * which is why pointers are looked up again by id after events have been sent.
 */
#include "platform/widgets/WidgetEvents.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/widgets/PointerHandler.h"
#include "platform/widgets/Widget.h"
#include "platform/widgets/WidgetRoot.h"

namespace engine {
namespace {

// The last click that could become the first half of a double click: what was clicked, when and
// where.
struct LastClick {
    Handle<GameObject> object;
    double time = 0;
    Vector2 position;
};

struct DispatchState {
    std::vector<WidgetEvents*> dispatchers;
    std::vector<WidgetEvents::Pointer> pointers;
    int currentId = 0;
    // Tells a delivery in progress from none; currentId alone cannot, since it always holds some
    // number.
    bool delivering = false;
    Handle<GameObject> hovered;
    LastClick lastClick;
};

DispatchState& State() {
    static DispatchState state = [] {
        DispatchState s;
        // Room for 16 pointers up front lets that many be added without moving the ones already
        // stored.
        s.pointers.reserve(16);
        s.dispatchers.reserve(4);
        return s;
    }();
    return state;
}

int RootDepth(const WidgetEvents* dispatcher) {
    const WidgetRoot* root = dispatcher->gameObject().GetComponentInParent<WidgetRoot>();
    // A dispatcher without a root above it sorts as depth 0.
    return root ? root->depth : 0;
}

// Calls `event` on every enabled PointerHandler of `target`, with `pointerId` as the current touch.
template <typename Event>
void Notify(GameObject* target, int pointerId, Event event) {
    if (!target || !target->activeInHierarchy()) return;
    DispatchState& state = State();
    // Saved and restored because a handler may cause another delivery from inside its event; when
    // that returns, currentTouch must again answer for the outer one.
    const int previousId = state.currentId;
    const bool previousDelivering = state.delivering;
    state.currentId = pointerId;
    state.delivering = true;
    const auto& components = target->components();
    // The size is read again on each turn because a handler may add components to its object while
    // the loop runs.
    for (size_t i = 0; i < components.size(); ++i) {
        Component* component = components[i].get();
        if (!component->isActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<PointerHandler*>(component)) event(*handler);
        if (!target->activeInHierarchy()) break;  // the handler closed its own widget
    }
    state.currentId = previousId;
    state.delivering = previousDelivering;
}

}  // namespace

// ---- registry ------------------------------------------------------------------------------------

void WidgetEvents::OnEnable() {
    auto& dispatchers = State().dispatchers;
    // Registering twice would search the same root twice, so an entry already present is kept as
    // it is.
    if (std::find(dispatchers.begin(), dispatchers.end(), this) == dispatchers.end())
        dispatchers.push_back(this);
}

void WidgetEvents::OnDisable() {
    DispatchState& state = State();
    std::erase(state.dispatchers, this);
    if (state.dispatchers.empty()) {
        // Nothing is left to deliver to: no touch, hover or click survives into a later interface.
        state.pointers.clear();
        state.hovered.Reset();
        state.lastClick = {};
    }
}

Widget* WidgetEvents::Raycast(Vector2 position, WidgetEvents*& owner) {
    auto& dispatchers = State().dispatchers;
    // Sorted on each search, since a root's depth can be changed at any time without this list
    // being told.
    std::sort(dispatchers.begin(), dispatchers.end(),
              [](const WidgetEvents* a, const WidgetEvents* b) { return RootDepth(a) > RootDepth(b); });
    // A press that hits nothing still gets the front dispatcher as owner, so that its drag
    // thresholds apply to it.
    owner = dispatchers.empty() ? nullptr : dispatchers.front();
    for (WidgetEvents* dispatcher : dispatchers) {
        WidgetRoot* root = dispatcher->gameObject().GetComponentInParent<WidgetRoot>();
        if (!root || !root->isActiveAndEnabled()) continue;
        if (Widget* hit = root->Raycast(position)) {
            owner = dispatcher;
            return hit;
        }
    }
    return nullptr;
}

Widget* WidgetEvents::RaycastAll(Vector2 position) {
    WidgetEvents* owner = nullptr;
    return Raycast(position, owner);
}

// ---- reading -------------------------------------------------------------------------------------

WidgetEvents::Pointer* WidgetEvents::Find(int id) {
    // The result points into the shared vector, so it must not be kept across anything that adds
    // or removes pointers, including a handler call.
    for (Pointer& pointer : State().pointers) {
        if (pointer.id == id) return &pointer;
    }
    return nullptr;
}

const WidgetEvents::Pointer* WidgetEvents::currentTouch() {
    const DispatchState& state = State();
    // Hover and scroll events are delivered under id -1, which is also the left mouse button: a
    // handler then sees that button's pointer if it is held, and nullptr otherwise.
    return state.delivering ? Find(state.currentId) : nullptr;
}

const std::vector<WidgetEvents::Pointer>& WidgetEvents::activeTouches() {
    return State().pointers;
}

GameObject* WidgetEvents::hoveredObject() {
    return State().hovered.get();
}

// ---- samples -------------------------------------------------------------------------------------

void WidgetEvents::Touch(int id, Phase phase, Vector2 position) {
    // Handlers may close what they sit on; the objects go at the destroy point, not mid-dispatch.
    Runtime::CallbackScope scope(Runtime::Current());
    switch (phase) {
        case Phase::Began:
            Begin(id, position);
            break;
        case Phase::Moved:
        // A stationary sample normally repeats the position, and Move returns early when nothing
        // changed.
        case Phase::Stationary:
            Move(id, position);
            break;
        case Phase::Ended:
            Release(id, position, false);
            break;
        case Phase::Canceled:
            Release(id, position, true);
            break;
    }
}

void WidgetEvents::Begin(int id, Vector2 position) {
    if (Find(id)) Release(id, position, true);  // its end was never reported
    WidgetEvents* owner = nullptr;
    Widget* hit = Raycast(position, owner);
    Pointer pointer;
    pointer.id = id;
    pointer.position = pointer.pressPosition = position;
    pointer.pressTime = Time::unscaledTimeAsDouble();
    pointer.pressed = pointer.current = hit ? &hit->gameObject() : nullptr;
    pointer.owner_ = owner;
    // Stored before the handlers run, so currentTouch finds it during OnPress. A press on empty
    // space is stored too, with no object to notify.
    State().pointers.push_back(pointer);
    Notify(hit ? &hit->gameObject() : nullptr, id, [](PointerHandler& h) { h.OnPress(true); });
}

void WidgetEvents::Move(int id, Vector2 position) {
    Pointer* pointer = Find(id);
    if (!pointer) return;  // a move without a press (the press fell outside the window)
    const Vector2 delta = position - pointer->position;
    // A sample without movement leaves everything alone, so delta keeps the last real step rather
    // than dropping to zero.
    if (delta.sqrMagnitude() == 0) return;
    pointer->delta = delta;
    pointer->position = position;
    pointer->totalDelta = pointer->totalDelta + delta;
    Widget* over = RaycastAll(position);
    GameObject* previous = pointer->current.get();
    pointer->current = over ? &over->gameObject() : nullptr;

    GameObject* pressed = pointer->pressed.get();
    Vector2 dragDelta = delta;
    if (!pointer->dragStarted) {
        const WidgetEvents* owner = pointer->owner_.get();
        const float threshold = pointer->isMouse() ? (owner ? owner->mouseDragThreshold : 4.0f)
                                                   : (owner ? owner->touchDragThreshold : 40.0f);
        // totalDelta is the net way from the press, so moving back and forth cancels out. With a
        // threshold of 40, a touch moving 30 pixels and then 15 the same way starts its drag on
        // the second step (45 squared is 2025, above 1600), and OnDrag receives 45.
        if (pointer->totalDelta.sqrMagnitude() <= threshold * threshold) return;
        pointer->dragStarted = true;
        dragDelta = pointer->totalDelta;  // the first drag carries the whole way moved so far
        Notify(pressed, id, [](PointerHandler& h) { h.OnDragStart(); });
    }
    // Drags go to the object that was pressed, even when the pointer is now over another one.
    Notify(pressed, id, [dragDelta](PointerHandler& h) { h.OnDrag(dragDelta); });
    // The handlers may have ended this pointer, so it is looked up afresh. A dragging mouse
    // updates the hover here once the object beneath it changes.
    if (Pointer* still = Find(id); still && still->isMouse() && previous != still->current.get())
        Hover(position);
}

void WidgetEvents::Release(int id, Vector2 position, bool canceled) {
    // The final position is applied first, so a last jump beyond the threshold still becomes a
    // drag and rules out a click.
    Move(id, position);
    Pointer* pointer = Find(id);
    if (!pointer) return;
    // Copied out because the handlers called below may change the pointer list.
    const Handle<GameObject> pressed = pointer->pressed;
    const Handle<GameObject> current = pointer->current;
    const bool dragged = pointer->dragStarted;
    const WidgetEvents* owner = pointer->owner_.get();
    const float threshold =
        owner ? (pointer->isMouse() ? owner->mouseDragThreshold : owner->touchDragThreshold) : 40.0f;
    const float doubleClickTime = owner ? owner->doubleClickTime : 0.35f;

    // The drag closes before the press does, and both are reported for cancelled touches too, so
    // handlers can undo their pressed state.
    if (dragged) Notify(pressed.get(), id, [](PointerHandler& h) { h.OnDragEnd(); });
    Notify(pressed.get(), id, [](PointerHandler& h) { h.OnPress(false); });
    if (!canceled && !dragged && pressed && pressed == current) {
        Notify(pressed.get(), id, [](PointerHandler& h) { h.OnClick(); });
        LastClick& last = State().lastClick;
        const double now = Time::unscaledTimeAsDouble();
        // With the default 0.35 seconds, clicks at 0.0 and 0.3 make a pair. A second click at 0.4
        // comes too late and is stored as a new first one.
        if (last.object == pressed && now - last.time < doubleClickTime &&
            (position - last.position).sqrMagnitude() <= threshold * threshold) {
            Notify(pressed.get(), id, [](PointerHandler& h) { h.OnDoubleClick(); });
            last = {};  // a third tap starts a new pair
        } else {
            last = {pressed, now, position};
        }
    }
    // Removed last so that currentTouch works through the click events, and by id because
    // positions in the list may have shifted.
    std::erase_if(State().pointers, [id](const Pointer& p) { return p.id == id; });
}

void WidgetEvents::Hover(Vector2 position) {
    Runtime::CallbackScope scope(Runtime::Current());
    DispatchState& state = State();
    Widget* over = RaycastAll(position);
    GameObject* now = over ? &over->gameObject() : nullptr;
    GameObject* before = state.hovered.get();
    if (now == before) return;
    // Updated before the events go out, so hoveredObject already gives the new object while the
    // old one hears that the pointer left.
    state.hovered = now;
    Notify(before, -1, [](PointerHandler& h) { h.OnHover(false); });
    Notify(now, -1, [](PointerHandler& h) { h.OnHover(true); });
}

void WidgetEvents::Scroll(Vector2 position, float delta) {
    Runtime::CallbackScope scope(Runtime::Current());
    Widget* over = RaycastAll(position);
    Notify(over ? &over->gameObject() : nullptr, -1, [delta](PointerHandler& h) { h.OnScroll(delta); });
}

void WidgetEvents::CancelAll() {
    Runtime::CallbackScope scope(Runtime::Current());
    // Release erases the pointer it is given, so the list shrinks until empty. Taking the last one
    // afresh each time also copes with handlers that change the list.
    while (!State().pointers.empty()) {
        const Pointer& pointer = State().pointers.back();
        Release(pointer.id, pointer.position, true);
    }
}

}  // namespace engine
