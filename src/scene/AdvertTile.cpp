#include "scene/AdvertTile.h"

#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextureWidget.h"
#include "promo/IAS_Handler.h"
#include "scene/SceneBuild.h"

namespace scene {

IAS_Handler& MakeAdvertTile(SceneBuild& build, engine::Transform& parent, const char* name, int adOffset,
                            int side, float x, float y) {
    constexpr int border = 10, captionHeight = 40, depth = 6;
    engine::GameObject* object = ui::Node(name, &parent);
    ui::At(*object, x, y);
    auto* image = object->AddComponent<engine::TextureWidget>();
    image->SetDimensions(side, side);
    image->SetDepth(depth + 2);
    image->touchable = true;

    // The card reaches from below the image to above its caption.
    engine::Sprite* frame = ui::MakeSprite("Frame", &object->transform(), "Panel_Rounded", ui::colors::Slate,
                                           side + 2 * border, side + 2 * border + captionHeight, depth);
    ui::At(frame->gameObject(), 0, captionHeight / 2.0f);
    engine::Sprite* edge = ui::MakeSprite("Edge", &object->transform(), "Panel_Rounded", ui::colors::Gold,
                                          side + 4, side + 4, depth + 1);
    engine::Label* caption =
        ui::MakeLabel("Caption", &object->transform(), "[b]MORE GAMES[/b]", ui::fonts::Small,
                      ui::colors::Gold, side, captionHeight - 8, depth + 1);
    ui::At(caption->gameObject(), 0, side / 2.0f + border + captionHeight / 2.0f - 6);

    auto* view = object->AddComponent<IAS_Handler>();
    view->adSize = IAS_Handler::IASAdSize::Square;
    view->adOffset = adOffset;
    view->frameLoader = build.promotionFrames;
    view->linkOpener = build.promotionLinks;
    view->shownWithAdvert = {&frame->gameObject(), &edge->gameObject(), &caption->gameObject()};
    return *view;
}

}  // namespace scene
