// The toolkit's touch handler with pointer callbacks on top: down and up (with and without the
// pointer's data) and the three drag steps. The toolkit's own handling runs first; every callback
// starts empty, so invoking one never fails.
#pragma once

#include <functional>

#include "platform/widgets/PointerListener.h"
#include "platform/widgets/WidgetEvents.h"

class ExtendedButton : public engine::PointerListener {
public:
    using PointerData = engine::WidgetEvents::Pointer;
    using PointerCallback = std::function<void(const PointerData&)>;

    std::function<void()> onDown = [] {};
    std::function<void()> onUp = [] {};
    PointerCallback OnDownEvent = [](const PointerData&) {};
    PointerCallback OnUpEvent = [](const PointerData&) {};
    PointerCallback OnBeginDragEvent = [](const PointerData&) {};
    PointerCallback OnDragEvent = [](const PointerData&) {};
    PointerCallback OnEndDragEvent = [](const PointerData&) {};

    void OnPress(bool isDown) override;
    void OnDragStart() override;
    void OnDrag(engine::Vector2 delta) override;
    void OnDragEnd() override;

private:
    // The touch being delivered, or an empty pointer outside a delivery.
    static const PointerData& Current();
};
