// One selectable entry of a highlight list: a button (its sprite takes the highlight) or a
// cross-promotion advert (its texture takes it). Set by the scene.
#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Object.h"

namespace engine {
class Sprite;
class TextureWidget;
}  // namespace engine
class ButtonHandler;
class IAS_Handler;

class ScreenButtons {
public:
    engine::Handle<engine::Sprite> ButtonSprite;
    engine::Handle<ButtonHandler> ButtonEvent;
    engine::Handle<engine::TextureWidget> IASTexture;
    engine::Handle<IAS_Handler> IASHandler;

    // The colour the entry shows when it is not highlighted (recorded when the list is created).
    engine::Color DefaultColor() const { return defaultColor_; }
    void SetDefaultColor(engine::Color color) { defaultColor_ = color; }

private:
    engine::Color defaultColor_ = engine::Color::white;
};
