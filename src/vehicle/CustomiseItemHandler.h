// One item button of the workshop's option list: its parts, which the workshop colours and marks, and
// its item id, which a click hands to VehicleManager::OnCustomisationItemClicked.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/PointerHandler.h"

namespace engine {
class Sprite;
class Widget;
}  // namespace engine

class CustomiseItemHandler : public engine::Component, public engine::PointerHandler {
public:
    engine::Handle<engine::Widget> container;
    engine::Handle<engine::Sprite> bgSprite, iconSprite;
    // Shown over a locked item.
    engine::Handle<engine::GameObject> statusOverlay;
    int itemId = 0;

    void OnClick() override;
};
