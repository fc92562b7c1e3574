/*
 * Builds an advert tile as a small tree of widgets and wires it to the component that fills it.
 * The tile's own node holds the touchable image and the handler, while frame, edge, optional
 * caption and pill are its children and go into the list the handler receives at the end. Callers
 * get the handler back, so they can still add to that list or register the tile.
 */
#include "scene/AdvertTile.h"

#include <utility>
#include <vector>

#include "platform/widgets/Label.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextureWidget.h"
#include "promo/IAS_Handler.h"
#include "scene/SceneBuild.h"

namespace scene {

IAS_Handler& MakeAdvertTile(SceneBuild& build, engine::Transform& parent, const char* name, int adOffset,
                            int side, float x, float y, bool captioned) {
    constexpr int border = 10, depth = 6;
    const int captionHeight = captioned ? 40 : 0;
    engine::GameObject* object = ui::Node(name, &parent);
    ui::At(*object, x, y);
    auto* image = object->AddComponent<engine::TextureWidget>();
    image->SetDimensions(side, side);
    image->SetDepth(depth + 2);
    image->touchable = true;

    // The card reaches from below the image to above its caption.
    engine::Sprite* frame = ui::MakeSprite("Frame", &object->transform(), "Panel_Rounded", ui::colors::Slate,
                                           side + 2 * border, side + 2 * border + captionHeight, depth);
    // With side 200 and a caption the card is 260 tall and centred at 20, so it spans -110 to 150
    // around an image spanning -100 to 100.
    ui::At(frame->gameObject(), 0, captionHeight / 2.0f);
    // Four units larger than the image, so a rim of two shows on each side.
    engine::Sprite* edge = ui::MakeSprite("Edge", &object->transform(), "Panel_Rounded", ui::colors::Gold,
                                          side + 4, side + 4, depth + 1);
    std::vector<engine::Handle<engine::Widget>> decorations = {frame, edge};
    if (captioned) {
        engine::Label* caption =
            ui::MakeLabel("Caption", &object->transform(), "[b]MORE GAMES[/b]", ui::fonts::Small,
                          ui::colors::Gold, side, captionHeight - 8, depth + 1);
        ui::At(caption->gameObject(), 0, side / 2.0f + border + captionHeight / 2.0f - 6);
        decorations.push_back(caption);
    }

    // A call to action on the frame's lower edge, as store tiles have.
    constexpr int pillWidth = 112, pillHeight = 34;
    engine::Sprite* pill = ui::MakeSprite("Play", &object->transform(), "Panel_Rounded", ui::colors::Green,
                                          pillWidth, pillHeight, depth + 3);
    // With side 200 the centre is at -106: the pill spans -123 to -89 and straddles the card's
    // lower edge at -110.
    ui::At(pill->gameObject(), 0, -side / 2.0f - border + 4);
    ui::MakeLabel("Caption", &pill->transform(), "[b]PLAY[/b]", ui::fonts::Small, ui::colors::Text,
                  pillWidth - 12, pillHeight - 6, depth + 4);

    auto* view = object->AddComponent<IAS_Handler>();
    view->adSize = IAS_Handler::IASAdSize::Square;
    view->adOffset = adOffset;
    view->frameLoader = build.promotionFrames;
    view->linkOpener = build.promotionLinks;
    decorations.push_back(pill);
    view->shownWithAdvert = std::move(decorations);
    return *view;
}

}  // namespace scene
