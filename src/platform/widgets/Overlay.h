// The overlay layer: what a phone's system draws on top of an app — toasts, banners, full-screen
// adverts, consent and review forms and the text-entry keyboard. It is its own widget root, drawn
// above every other root and seeing touches first; while a full-screen advert, a form or the keyboard
// shows, it takes every touch (the game beneath gets none). Banners take the touches on their own
// area; toasts take none.
//
// Sizes and positions are in density-independent units (dp, 160 per inch, scaled by Screen::dpi).
// Banners go at a named position inside the safe area or at x, y dp from the screen's top-left.
// The overlay is created on first use and survives scene loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Rect.h"
#include "platform/engine/Vector.h"
#include "platform/render/Texture2D.h"

namespace engine {

class Label;
class Sprite;
class TextEntryKeyboard;
class Transform;
class Widget;

class Overlay : public Component {
public:
    using ItemId = int;  // 0 is never an item
    enum class Position { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

    struct Placement {
        Position position = Position::Bottom;
        bool fromTopLeft = false;
        Vector2 offsetDp;  // x to the right, y downwards from the screen's top-left (fromTopLeft)

        static Placement At(Position position) { return {position, false, {}}; }
        static Placement FromTopLeft(float xDp, float yDp) { return {Position::TopLeft, true, {xDp, yDp}}; }
    };
    struct Banner {
        Vector2 sizeDp{320, 50};
        Placement placement;
        std::string text;  // shown when there is no image
        std::shared_ptr<const Texture2D> image;
        std::function<void()> onClick;
    };
    struct FullScreen {
        std::string title, body;
        std::shared_ptr<const Texture2D> image;
        std::function<void()> onClick;  // a tap on the advert itself
        std::function<void()> onClose;  // the close button (the overlay closes it first)
        std::string countdown;          // beside the close button; empty: no countdown shown
    };
    struct Button {
        std::string label;
        std::function<void()> onPress;  // runs after the form has closed
    };
    struct Form {
        std::string title, body;
        std::vector<Button> buttons;
    };

    // The overlay of the running engine, created (in the persistent scene) on first use.
    static Overlay& Get();

    // ---- items
    // Toasts show one at a time, each for `seconds` of real time, in the order asked for.
    ItemId ShowToast(std::string text, float seconds);
    ItemId ShowBanner(Banner banner);
    void PlaceBanner(ItemId banner, Placement placement);
    ItemId ShowFullScreen(FullScreen advert);
    ItemId ShowForm(Form form);
    // The text beside a full-screen advert's close button (its countdown).
    void SetCountdown(ItemId fullScreen, std::string_view text);
    // Shows or hides an item without closing it.
    void SetVisible(ItemId item, bool visible);
    // Removes an item; closing one that is gone does nothing. No callback runs.
    void Close(ItemId item);
    // Presses a form's button as a touch would (scripted runs and tests); false without one.
    bool PressButton(ItemId form, size_t index);

    // ---- state
    bool IsShowing(ItemId item) const;
    // The item's area in screen pixels from the top-left; empty for an unknown item.
    Rect GetScreenRect(ItemId item) const;
    // A form's button by its index, or a full-screen advert's close button (index 0), in screen pixels
    // from the top-left; empty when there is none.
    Rect GetButtonRect(ItemId item, size_t index) const;
    // A full-screen advert, a form or the keyboard is up.
    bool takesAllInput() const;
    // Converts density-independent units to screen pixels.
    static float DpToPixels(float dp);

    // The keyboard view follows the keyboard opened by TextEntryKeyboard::Open.
    void ShowKeyboard(std::shared_ptr<TextEntryKeyboard> keyboard);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    enum class Kind { Toast, Banner, FullScreen, Form, Keyboard };
    struct Item {
        ItemId id = 0;
        Kind kind = Kind::Toast;
        Handle<GameObject> object;
        bool visible = true;
        Rect rect;  // screen pixels from the top-left (banners are placed anew every frame)
        // banners
        Vector2 sizeDp;
        Placement placement;
        // toasts
        std::string text;
        float seconds = 0, shownFor = -1;  // -1: still queued
        // forms
        std::vector<Button> buttons;
        // forms and full-screen adverts: where their buttons are drawn
        std::vector<Rect> buttonRects;
        // full-screen adverts
        Handle<Label> countdown;
    };

    Item& AddItem(Kind kind);
    Item* FindItem(ItemId id);
    const Item* FindItem(ItemId id) const;
    void Remove(ItemId id);
    GameObject& NewLayer(const char* name, int depthBand);
    // Building blocks, positioned with a top-left pivot at pixels from the screen's top-left.
    Sprite& AddSprite(Transform& parent, const char* spriteName, Rect pixels, Color color, int depth);
    Label& AddLabel(Transform& parent, const std::string& text, Rect pixels, int fontSize, Color color,
                    int depth);
    Sprite& AddButton(Transform& parent, const std::string& text, Rect pixels, int depth,
                      std::function<void()> onPress);
    void AddBlocker(Transform& parent, float alpha);
    void Place(Widget& widget, Rect pixels) const;
    Rect BannerRect(const Item& item) const;
    void UpdateToasts();
    void UpdateKeyboard();

    std::vector<Item> items_;
    ItemId nextId_ = 1;
    int nextBand_ = 0;
    std::shared_ptr<TextEntryKeyboard> keyboard_;
    Handle<Label> keyboardField_;
    ItemId keyboardItem_ = 0;
};

}  // namespace engine
