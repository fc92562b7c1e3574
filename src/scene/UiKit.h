// The building blocks of the main scene's interface: objects on the UI layer, anchoring helpers, and
// the widgets the screens are made of (panels, sprites, labels, buttons, bars), in one visual style.
//
// Sizes and positions are UI units of the 1280 x 720 design resolution. A widget is either pinned to a
// point of a target (fixed size, placed relative to the target's edges or centre, so it stays in place
// at any aspect ratio) or stretched over the target with insets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/Color.h"
#include "platform/engine/GameObject.h"
#include "ui/ButtonHandler.h"
#include "ui/ScreenButtons.h"

namespace engine {
class Label;
class Panel;
class PointerListener;
class Sprite;
class Widget;
class WidgetRect;
}  // namespace engine

namespace scene::ui {

// ---- the palette
namespace colors {
inline constexpr engine::Color Backdrop{0.04f, 0.05f, 0.07f, 1};
inline constexpr engine::Color Dim{0, 0, 0, 0.62f};
inline constexpr engine::Color Card{0.1f, 0.11f, 0.14f, 1};
inline constexpr engine::Color Strip{0.07f, 0.08f, 0.1f, 0.9f};
inline constexpr engine::Color Slate{0.21f, 0.24f, 0.3f, 1};
inline constexpr engine::Color Track{0.05f, 0.06f, 0.08f, 0.9f};
inline constexpr engine::Color Gold{1, 0.77f, 0.18f, 1};
inline constexpr engine::Color Green{0.27f, 0.72f, 0.38f, 1};
inline constexpr engine::Color Red{0.86f, 0.26f, 0.22f, 1};
inline constexpr engine::Color Text{1, 1, 1, 1};
inline constexpr engine::Color TextDim{0.72f, 0.75f, 0.82f, 1};
inline constexpr engine::Color TextOnGold{0.1f, 0.08f, 0.04f, 1};
}  // namespace colors

// ---- font sizes
namespace fonts {
inline constexpr int Title = 46;
inline constexpr int Heading = 34;
inline constexpr int Button = 28;
inline constexpr int Body = 24;
inline constexpr int Small = 20;
}  // namespace fonts

// ---- objects and anchoring
// A new interface object under `parent`, on the UI layer.
engine::GameObject* Node(std::string name, engine::Transform* parent);
// Places the object at (x, y) in its parent's space.
void At(engine::GameObject& object, float x, float y);
// Fixed size `width` x `height`, its centre at the point (anchorX, anchorY) of `target` (0 = left or
// bottom edge, 1 = right or top edge) moved by (x, y).
void Pin(engine::WidgetRect& rect, engine::Transform& target, float anchorX, float anchorY, int x, int y,
         int width, int height);
// Covers `target` inside the given insets.
void Stretch(engine::WidgetRect& rect, engine::Transform& target, int left = 0, int bottom = 0, int right = 0,
             int top = 0);

// ---- widgets
// A panel (a screen, the top bar, an overlay) covering `cover` when given.
engine::Panel* MakePanel(std::string name, engine::Transform* parent, int depth, engine::Transform* cover);
// A plain widget: a container, an anchor target or a touch area.
engine::Widget* MakeArea(std::string name, engine::Transform* parent, int width, int height);
engine::Sprite* MakeSprite(std::string name, engine::Transform* parent, std::string_view spriteName,
                           engine::Color color, int width, int height, int depth);
engine::Label* MakeLabel(std::string name, engine::Transform* parent, std::string_view text, int fontSize,
                         engine::Color color, int width, int height, int depth);
// A rounded card behind a group of widgets.
engine::Sprite* MakeCard(std::string name, engine::Transform* parent, int width, int height, int depth = 0);
// A full-cover darkening behind a dialog; it swallows the touches that miss the dialog.
engine::Sprite* MakeDim(engine::Transform* parent, engine::Color color = colors::Dim);

// A progress bar: a dark track and a fill whose right anchor is the fraction done (starts at 0).
struct Bar {
    engine::Sprite* track = nullptr;
    engine::Sprite* fill = nullptr;
};
Bar MakeBar(std::string name, engine::Transform* parent, int width, int height, engine::Color fillColor,
            int depth);
// Sets a bar made by MakeBar (or any widget anchored the same way) to `fraction` of its track.
void SetBarFill(engine::Widget& fill, float fraction);

// ---- buttons
struct ButtonStyle {
    engine::Color fill = colors::Slate;
    engine::Color text = colors::Text;
    int fontSize = fonts::Button;
};
inline constexpr ButtonStyle Primary{colors::Gold, colors::TextOnGold, fonts::Button};
inline constexpr ButtonStyle Secondary{colors::Slate, colors::Text, fonts::Button};
inline constexpr ButtonStyle Danger{colors::Red, colors::Text, fonts::Button};

// What a button does: one of the fixed button actions (dispatched by its ButtonHandler), or, for a
// button whose action is not one of them (an item of a list), a click handler of its own.
struct Action {
    Action(ButtonHandler::ButtonType type) : type(type), isButtonType(true) {}
    template <typename Callback>
    requires std::is_invocable_v<Callback> Action(Callback callback) : onClick(std::move(callback)) {}

    ButtonHandler::ButtonType type = ButtonHandler::ButtonType::MenuBarBack;
    bool isButtonType = false;
    std::function<void()> onClick;
};

struct Button {
    engine::GameObject* object = nullptr;
    engine::Sprite* background = nullptr;
    engine::Label* caption = nullptr;  // nullptr for an icon-only button
    engine::Sprite* icon = nullptr;    // nullptr for a text-only button
    ButtonHandler* handler = nullptr;
    engine::PointerListener* listener = nullptr;
};
// A touchable button with a caption, an icon (left of the caption, or centred without one), a press
// feedback and its action; a controller's confirm fires the same action through its ButtonHandler.
// Its background is drawn at `depth`, the caption and icon just above.
Button MakeButton(std::string name, engine::Transform* parent, const ButtonStyle& style,
                  std::string_view caption, std::string_view icon, int width, int height, Action action,
                  int depth = 4);

// A button placed at (x, y) from the centre of `parent` (a card).
Button MakeButtonAt(std::string name, engine::Transform& parent, const ButtonStyle& style,
                    std::string_view caption, std::string_view icon, float x, float y, int width, int height,
                    Action action);
// A card centred on `screen` with a title `titleY` above its centre; returns the card's transform.
engine::Transform& MakeTitledCard(engine::Transform& screen, int width, int height, std::string_view title,
                                  float titleY);

// The highlight-list entry of a button.
ScreenButtons Entry(const Button& button);

}  // namespace scene::ui
