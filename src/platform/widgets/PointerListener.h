// A touch handler made of callbacks, for widgets built in code (the overlay's buttons, tools, tests).
// Unset callbacks do nothing.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/widgets/PointerHandler.h"

namespace engine {

// Forwards each pointer event to the std::function of the matching name, so a widget can react
// without a handler class of its own. Assign the callbacks after adding the component; they can be
// replaced later, as each event reads the current one.
class PointerListener : public Component, public PointerHandler {
public:
    // The component acts only when an event arrives, so it opts out of frame callbacks.
    PointerListener() { receivesFrameCallbacks_ = false; }

    std::function<void(bool)> onPress;
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onDragStart;
    std::function<void(Vector2)> onDrag;
    std::function<void()> onDragEnd;
    std::function<void(float)> onScroll;
    std::function<void(bool)> onHover;

    void OnPress(bool isDown) override { Call(onPress, isDown); }
    void OnClick() override { Call(onClick); }
    void OnDoubleClick() override { Call(onDoubleClick); }
    void OnDragStart() override { Call(onDragStart); }
    void OnDrag(Vector2 delta) override { Call(onDrag, delta); }
    void OnDragEnd() override { Call(onDragEnd); }
    void OnScroll(float delta) override { Call(onScroll, delta); }
    void OnHover(bool isOver) override { Call(onHover, isOver); }

private:
    template <typename Callback, typename... Args>
    static void Call(const Callback& callback, Args... args) {
        // Calling an empty std::function throws std::bad_function_call, hence the test.
        if (callback) callback(args...);
    }
};

}  // namespace engine
