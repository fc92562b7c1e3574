/*
 * Builds the interface's widgets from a few nested helpers: every object starts in Node, which
 * puts it on the UI layer, and sprites, labels and panels add their component to it. Cards, dims,
 * bars and buttons are then put together from those. Positions come either from At, a plain offset
 * in the parent's space, or from Pin and Stretch, which anchor a widget's edges to a target.
 * Nothing is kept here between calls; callers get plain pointers or references to what was made
 * and wire them up themselves.
 */
#include "scene/UiKit.h"

#include <utility>

#include "platform/engine/Layers.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PointerListener.h"
#include "platform/widgets/Sprite.h"
#include "ui/ButtonHandler.h"

namespace scene::ui {

namespace {

constexpr float PressedScale = 0.94f;
// Used both as the margin at a button's edges and as the space between icon and caption.
constexpr int IconGap = 12;

}  // namespace

engine::GameObject* Node(std::string name, engine::Transform* parent) {
    engine::GameObject* object = engine::GameObject::Create(std::move(name), parent);
    object->SetLayer(engine::Layers::NameToLayer("UI"));
    return object;
}

void At(engine::GameObject& object, float x, float y) {
    object.transform().SetLocalPosition({x, y, 0});
}

void Pin(engine::WidgetRect& rect, engine::Transform& target, float anchorX, float anchorY, int x, int y,
         int width, int height) {
    // The right and top edges are computed from left and bottom, so integer halving never changes
    // the size: width 5 at x 0 gives -2 to 3. Opposite edges share one anchor point, which keeps
    // the size fixed when the target is resized. A 160 by 160 widget at (0, 120) gets edges -80,
    // 40, 80 and 200.
    const int left = x - width / 2;
    const int bottom = y - height / 2;
    rect.SetAnchor(&target, anchorX, left, anchorY, bottom, anchorX, left + width, anchorY, bottom + height);
}

void Stretch(engine::WidgetRect& rect, engine::Transform& target, int left, int bottom, int right, int top) {
    // Insets count inwards, while anchor offsets run right and up, so the right and top ones
    // change sign: an inset of 10 at the right becomes -10.
    rect.SetAnchor(&target, left, bottom, -right, -top);
}

engine::Panel* MakePanel(std::string name, engine::Transform* parent, int depth, engine::Transform* cover) {
    engine::GameObject* object = Node(std::move(name), parent);
    auto* panel = object->AddComponent<engine::Panel>();
    panel->SetDepth(depth);
    if (cover) Stretch(*panel, *cover);
    return panel;
}

engine::Widget* MakeArea(std::string name, engine::Transform* parent, int width, int height) {
    auto* area = Node(std::move(name), parent)->AddComponent<engine::Widget>();
    area->SetDimensions(width, height);
    return area;
}

engine::Sprite* MakeSprite(std::string name, engine::Transform* parent, std::string_view spriteName,
                           engine::Color color, int width, int height, int depth) {
    auto* sprite = Node(std::move(name), parent)->AddComponent<engine::Sprite>();
    sprite->SetSpriteName(spriteName);
    sprite->SetColor(color);
    sprite->SetDimensions(width, height);
    sprite->SetDepth(depth);
    return sprite;
}

engine::Label* MakeLabel(std::string name, engine::Transform* parent, std::string_view text, int fontSize,
                         engine::Color color, int width, int height, int depth) {
    auto* label = Node(std::move(name), parent)->AddComponent<engine::Label>();
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetDimensions(width, height);
    label->SetDepth(depth);
    label->SetText(text);
    return label;
}

engine::Sprite* MakeCard(std::string name, engine::Transform* parent, int width, int height, int depth) {
    return MakeSprite(std::move(name), parent, "Panel_Rounded", colors::Card, width, height, depth);
}

engine::Sprite* MakeDim(engine::Transform* parent, engine::Color color) {
    // The 2 by 2 size is only a start, as Stretch ties the edges to the parent right away. Depth
    // -10 keeps the dim below a card at depth 0.
    engine::Sprite* dim = MakeSprite("Dim", parent, "WhiteSquare", color, 2, 2, -10);
    Stretch(*dim, *parent);
    dim->touchable = true;
    return dim;
}

Bar MakeBar(std::string name, engine::Transform* parent, int width, int height, engine::Color fillColor,
            int depth) {
    Bar bar;
    // The name is copied here, not moved, because the fill's name is made from it next.
    bar.track = MakeSprite(name, parent, "Panel_Rounded", colors::Track, width, height, depth);
    bar.fill = MakeSprite(name + " Fill", &bar.track->transform(), "Panel_Rounded", fillColor, width, height,
                          depth + 1);
    // Each edge takes a relative anchor and an offset, in the order left, bottom, right, top.
    // Right is relative 0, so the bar starts empty, and top is 1, so the fill has the track's full
    // height.
    bar.fill->SetAnchor(&bar.track->transform(), 0, 0, 0, 0, 0, 0, 1, 0);
    return bar;
}

void SetBarFill(engine::Widget& fill, float fraction) {
    // At 0.25 on a track 420 wide, the right edge lies 105 units from the left. The value is not
    // clamped, so callers must pass 0 to 1.
    fill.rightAnchor.relative = fraction;
}

Button MakeButton(std::string name, engine::Transform* parent, const ButtonStyle& style,
                  std::string_view caption, std::string_view icon, int width, int height, Action action,
                  int depth) {
    Button button;
    button.background =
        MakeSprite(std::move(name), parent, "Panel_Rounded", style.fill, width, height, depth);
    button.background->touchable = true;
    button.object = &button.background->gameObject();
    engine::Transform* self = &button.object->transform();

    // Three fifths of the height, rounded down: a button 84 high gets an icon of 50.
    const int iconSize = height * 3 / 5;
    if (!icon.empty()) {
        button.icon = MakeSprite("Icon", self, icon, style.text, iconSize, iconSize, depth + 1);
        // With a caption, the icon sits 20 units in from the left edge: on a 360 by 84 button its
        // centre is at -180 + 12 + 25 + 8 = -135. Alone, it is centred.
        const float iconX = caption.empty() ? 0.0f : -width / 2.0f + IconGap + iconSize / 2.0f + 8;
        At(button.icon->gameObject(), iconX, 0);
    }
    if (!caption.empty()) {
        // On the same 360 by 84 button the text starts 12 + 50 + 12 + 8 = 82 from the left edge
        // and is 266 wide, ending 12 short of the right edge.
        const int textLeft = icon.empty() ? IconGap : IconGap + iconSize + IconGap + 8;
        const int textWidth = width - textLeft - IconGap;
        button.caption =
            MakeLabel("Caption", self, caption, style.fontSize, style.text, textWidth, height - 8, depth + 1);
        // The label is placed by its centre, so it moves by half the difference between the two
        // margins: (82 - 12) / 2 = 35. Without an icon the margins are equal and the shift is 0.
        At(button.caption->gameObject(), (textLeft - IconGap) / 2.0f, 0);
    }

    button.handler = button.object->AddComponent<ButtonHandler>();
    button.handler->ButtonActionType = action.type;
    // An action made from a callback still has MenuBarBack, the default, in its type, so this flag
    // is what tells the two kinds apart.
    button.handler->ForwardsToTouchHandlers = !action.isButtonType;
    button.listener = button.object->AddComponent<engine::PointerListener>();
    button.listener->onClick = std::move(action.onClick);
    // Both scales are set outright rather than multiplied, so repeated presses cannot add up.
    // Scaling the button's own transform takes the icon and caption along, as they are its
    // children.
    button.listener->onPress = [self](bool isDown) {
        const float scale = isDown ? PressedScale : 1.0f;
        self->SetLocalScale({scale, scale, 1});
    };
    return button;
}

Button MakeButtonAt(std::string name, engine::Transform& parent, const ButtonStyle& style,
                    std::string_view caption, std::string_view icon, float x, float y, int width, int height,
                    Action action) {
    Button button =
        MakeButton(std::move(name), &parent, style, caption, icon, width, height, std::move(action));
    At(*button.object, x, y);
    return button;
}

engine::Transform& MakeTitledCard(engine::Transform& screen, int width, int height, std::string_view title,
                                  float titleY) {
    engine::Sprite* card = MakeCard("Card", &screen, width, height, 0);
    Pin(*card, screen, 0.5f, 0.5f, 0, 0, width, height);
    // The title is 60 narrower than the card, which leaves 30 free on each side: 600 on a card of
    // 660.
    engine::Label* heading =
        MakeLabel("Title", &card->transform(), title, fonts::Title, colors::Gold, width - 60, 60, 2);
    At(heading->gameObject(), 0, titleY);
    return card->transform();
}

// The entry only points at the button's background and handler, so it is of use just as long as
// the button exists.
ScreenButtons Entry(const Button& button) {
    ScreenButtons entry;
    entry.ButtonSprite = button.background;
    entry.ButtonEvent = button.handler;
    return entry;
}

}  // namespace scene::ui
