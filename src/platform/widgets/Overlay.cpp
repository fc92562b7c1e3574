/*
 * Builds and runs the system-style layer above the game: each toast, banner, advert, form or
 * keyboard is an entry in items_ that owns a layer object under the overlay. The Show functions
 * add the entry and, except for toasts, build its widgets at once; toasts wait in items_ until
 * Update starts them. Callers hold ids rather than pointers, because adding or removing an entry
 * can move the others. Layouts are worked out in screen pixels from the top-left, and Place
 * converts them to widget coordinates. Update also follows the keyboard's state and puts banners
 * back in position each frame.
 */
#include "platform/widgets/Overlay.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PointerListener.h"
#include "platform/widgets/Sprite.h"
#include "platform/widgets/TextEntryKeyboard.h"
#include "platform/widgets/TextureWidget.h"
#include "platform/widgets/WidgetEvents.h"
#include "platform/widgets/WidgetInput.h"
#include "platform/widgets/WidgetRoot.h"

namespace engine {
namespace {

constexpr int kOverlayDepth = 1000;  // above every interface root of the game
// The other layers take depths 100, 200, 300 and so on in the order they are created.
constexpr int kToastBand = 1 << 20;  // toasts draw above every other item
constexpr float kFadeSeconds = 0.2f;
constexpr Color kDim{0, 0, 0, 1};
constexpr Color kSheet{0.96f, 0.96f, 0.97f, 1};
constexpr Color kInk{0.1f, 0.1f, 0.12f, 1};
constexpr Color kTestBadge{1, 0.78f, 0.2f, 1};

// The handle to the one overlay. Get fills it and OnDestroy clears it, so a later Get builds a new
// overlay.
Handle<Overlay>& Instance() {
    static Handle<Overlay> instance;
    return instance;
}

// Returned as a float so that halving an odd width keeps the half pixel until Place rounds it.
float ScreenWidth() {
    return static_cast<float>(Screen::width());
}
float ScreenHeight() {
    return static_cast<float>(Screen::height());
}

// Converts a font size in dp to whole pixels, but not below 8: 16 dp gives 32 pixels at 320 dpi,
// while 12 dp at 80 dpi would give 6 and is raised to 8.
int FontPixels(float dp) {
    return std::max(8, static_cast<int>(std::lround(Overlay::DpToPixels(dp))));
}

}  // namespace

Overlay& Overlay::Get() {
    if (Overlay* overlay = Instance().get()) return *overlay;
    GameObject* object = GameObject::Create("System Overlay");
    SceneManager::DontDestroyOnLoad(*object);
    auto* root = object->AddComponent<WidgetRoot>();
    // Place passes pixel values straight through as widget units, so the root must not scale them.
    root->scaling = WidgetRoot::Scaling::PixelPerfect;
    root->depth = kOverlayDepth;
    object->AddComponent<Panel>();
    object->AddComponent<WidgetEvents>();
    object->AddComponent<WidgetInput>();
    Overlay* overlay = object->AddComponent<Overlay>();
    Instance() = overlay;
    return *overlay;
}

void Overlay::OnDestroy() {
    // Only the registered overlay clears the handle; destroying another instance leaves it alone.
    if (Instance().get() == this) Instance().Reset();
}

float Overlay::DpToPixels(float dp) {
    return dp * Screen::dpi() / 160.0f;
}

// ---- items ---------------------------------------------------------------------------------------

Overlay::Item& Overlay::AddItem(Kind kind) {
    // Ids count up from 1 and are not reused, so a stale id finds nothing rather than a newer
    // item. The returned reference lasts only until items_ next grows or shrinks.
    Item item;
    item.id = nextId_++;
    item.kind = kind;
    items_.push_back(std::move(item));
    return items_.back();
}

Overlay::Item* Overlay::FindItem(ItemId id) {
    for (Item& item : items_) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

const Overlay::Item* Overlay::FindItem(ItemId id) const {
    // The cast only shares the search: the other overload changes nothing, and the result is
    // handed out as const again.
    return const_cast<Overlay*>(this)->FindItem(id);
}

// Destroys the item's layer, if it has one, and drops the entry. Pointers, references and
// iterators into items_ must not be used afterwards.
void Overlay::Remove(ItemId id) {
    Item* item = FindItem(id);
    if (!item) return;
    if (GameObject* object = item->object.get()) Destroy(object);
    std::erase_if(items_, [id](const Item& i) { return i.id == id; });
}

void Overlay::Close(ItemId id) {
    // The keyboard is cancelled first, while keyboard_ still refers to it. Without the test for 0,
    // an id of 0 would match keyboardItem_ whenever no keyboard is up.
    if (id != 0 && id == keyboardItem_ && keyboard_) keyboard_->Cancel();
    Remove(id);
    // keyboard_ and keyboardItem_ are cleared together, so UpdateKeyboard does not go on following
    // a keyboard whose item is gone.
    if (id == keyboardItem_) {
        keyboard_.reset();
        keyboardItem_ = 0;
    }
}

void Overlay::SetCountdown(ItemId id, std::string_view text) {
    Item* item = FindItem(id);
    // An advert shown with an empty countdown has no such label, so the call then does nothing; it
    // cannot add one later.
    if (Label* countdown = item ? item->countdown.get() : nullptr) countdown->SetText(text);
}

void Overlay::SetVisible(ItemId id, bool visible) {
    Item* item = FindItem(id);
    if (!item) return;
    item->visible = visible;
    if (GameObject* object = item->object.get()) object->SetActive(visible);
}

bool Overlay::IsShowing(ItemId id) const {
    const Item* item = FindItem(id);
    // A toast still in the queue has no layer object yet and so does not count as showing.
    return item && item->visible && item->object;
}

Rect Overlay::GetScreenRect(ItemId id) const {
    const Item* item = FindItem(id);
    if (!item || !item->object) return {};
    // item.rect is not filled in for banners. Working the area out here also makes a new placement
    // visible to callers before the next Update has moved the widget.
    return item->kind == Kind::Banner ? BannerRect(*item) : item->rect;
}

Rect Overlay::GetButtonRect(ItemId id, size_t index) const {
    const Item* item = FindItem(id);
    if (!item || !item->object || index >= item->buttonRects.size()) return {};
    return item->buttonRects[index];
}

bool Overlay::takesAllInput() const {
    return std::any_of(items_.begin(), items_.end(), [](const Item& item) {
        // A hidden item does not block the game, and neither does one whose layer object has been
        // destroyed.
        return item.visible && item.object && item.kind != Kind::Toast && item.kind != Kind::Banner;
    });
}

// ---- building blocks -----------------------------------------------------------------------------

GameObject& Overlay::NewLayer(const char* name, int depthBand) {
    GameObject* layer = GameObject::Create(name, &transform());
    auto* area = layer->AddComponent<Widget>();  // carries the item's alpha down to its parts
    area->SetDimensions(Screen::width(), Screen::height());
    area->SetDepth(depthBand);
    return *layer;
}

// Converts a rectangle measured from the screen's top-left, y down, to a position measured from
// the centre, y up. On a 1000 by 600 screen, pixel (100, 50) becomes (-400, 250). The result is
// written as a local position, so it is right only for direct children of a layer; parts nested in
// a sprite must have their local position set again afterwards.
void Overlay::Place(Widget& widget, Rect pixels) const {
    widget.SetPivot(Widget::Pivot::TopLeft);
    const Vector3 position{std::round(pixels.x - ScreenWidth() / 2),
                           std::round(ScreenHeight() / 2 - pixels.y), 0};
    // Banners come through here every frame; an unchanged position is not written again.
    if (!(widget.transform().localPosition() == position)) widget.transform().SetLocalPosition(position);
    widget.SetDimensions(static_cast<int>(std::lround(pixels.width)),
                         static_cast<int>(std::lround(pixels.height)));
}

Sprite& Overlay::AddSprite(Transform& parent, const char* spriteName, Rect pixels, Color color, int depth) {
    auto* sprite = GameObject::Create(spriteName, &parent)->AddComponent<Sprite>();
    sprite->SetSpriteName(spriteName);
    sprite->SetColor(color);
    sprite->SetDepth(depth);
    Place(*sprite, pixels);
    return *sprite;
}

Label& Overlay::AddLabel(Transform& parent, const std::string& text, Rect pixels, int fontSize, Color color,
                         int depth) {
    auto* label = GameObject::Create("Label", &parent)->AddComponent<Label>();
    Place(*label, pixels);
    label->SetFontSize(fontSize);
    label->SetAlignment(Label::Alignment::Center);
    label->SetColor(color);
    label->SetDepth(depth);
    label->SetText(text);
    return *label;
}

// Adds a touchable sprite with a caption one depth above it. The caption is a child of the button,
// so moving the button moves both.
Sprite& Overlay::AddButton(Transform& parent, const std::string& text, Rect pixels, int depth,
                           std::function<void()> onPress) {
    Sprite& button = AddSprite(parent, "Btn_Good_s", pixels, Color::white, depth);
    button.touchable = true;
    button.gameObject().AddComponent<PointerListener>()->onClick = std::move(onPress);
    // Centred on the button both ways: the label's pivot places its text block vertically.
    Label& caption = AddLabel(button.transform(), text, {pixels.x, pixels.y, pixels.width, pixels.height},
                              FontPixels(16), Color::white, depth + 1);
    // Place has just set a top-left pivot and a screen-based position; both are replaced. On a 110
    // by 44 button the caption's centre goes to (55, -22), the middle measured from the button's
    // top-left.
    caption.SetPivot(Widget::Pivot::Center);
    caption.transform().SetLocalPosition({std::round(pixels.width / 2), -std::round(pixels.height / 2), 0});
    return button;
}

void Overlay::AddBlocker(Transform& parent, float alpha) {
    // Depth 0 keeps the blocker beneath the item's other parts, which can therefore be touched
    // first.
    Sprite& blocker = AddSprite(parent, "WhiteSquare", {0, 0, ScreenWidth(), ScreenHeight()},
                                {kDim.r, kDim.g, kDim.b, alpha}, 0);
    blocker.touchable = true;  // swallows every touch that reaches no part of the item
}

// ---- toasts --------------------------------------------------------------------------------------

Overlay::ItemId Overlay::ShowToast(std::string text, float seconds) {
    Item& item = AddItem(Kind::Toast);
    item.text = std::move(text);
    item.seconds = std::max(0.1f, seconds);
    return item.id;
}

// Advances the toast on screen, or starts the oldest queued one when none is running. shownFor
// tells them apart: negative means queued, zero or more means started.
void Overlay::UpdateToasts() {
    auto showing = std::find_if(items_.begin(), items_.end(),
                                [](const Item& i) { return i.kind == Kind::Toast && i.shownFor >= 0; });
    if (showing == items_.end()) {
        showing =
            std::find_if(items_.begin(), items_.end(), [](const Item& i) { return i.kind == Kind::Toast; });
        if (showing == items_.end()) return;
        GameObject& layer = NewLayer("Toast", kToastBand);
        showing->object = &layer;
        const float maxWidth = ScreenWidth() * 0.8f, pad = DpToPixels(16);
        // The label is made before its background because the box size depends on the text: the
        // height 10 is a placeholder that ResizeHeight replaces.
        Label& label = AddLabel(layer.transform(), showing->text, {0, 0, maxWidth - 2 * pad, 10},
                                FontPixels(14), Color::white, 2);
        label.SetOverflow(Label::Overflow::ResizeHeight);
        // The box shrinks to the printed text plus padding, up to 80% of the screen width. Its
        // height leaves 10 dp above and below the label.
        const float width = std::min(maxWidth, label.printedSize().x + 2 * pad);
        const float height = static_cast<float>(label.height()) + DpToPixels(20);
        const Rect box{(ScreenWidth() - width) / 2, ScreenHeight() - DpToPixels(64) - height, width, height};
        Sprite& background = AddSprite(layer.transform(), "Panel_Rounded", box, {0.2f, 0.2f, 0.2f, 0.92f}, 1);
        // The label was created under the layer; it moves under the background and takes a
        // position relative to the box's top-left corner.
        label.transform().SetParent(&background.transform(), false);
        label.transform().SetLocalPosition({pad, -DpToPixels(10), 0});
        showing->rect = box;
        showing->shownFor = 0;
    }
    // Unscaled time keeps a toast running at its normal speed when the game is slowed or paused
    // through the time scale.
    showing->shownFor += Time::unscaledDeltaTime();
    // The smallest of three ramps gives fade-in, full strength and fade-out. A toast of 2 seconds
    // has alpha 0.5 at 0.1 s, 1 from 0.2 s to 1.8 s and 0.5 again at 1.9 s. One of 0.1 seconds
    // gets no higher than 0.25.
    const float fade = std::min(
        {1.0f, showing->shownFor / kFadeSeconds, (showing->seconds - showing->shownFor) / kFadeSeconds});
    if (Widget* area = showing->object ? showing->object->GetComponent<Widget>() : nullptr)
        area->SetAlpha(std::max(0.0f, fade));
    // This has to come last, since Remove invalidates `showing`. The next queued toast starts on
    // the following update.
    if (showing->shownFor >= showing->seconds) Remove(showing->id);
}

// ---- banners -------------------------------------------------------------------------------------

Rect Overlay::BannerRect(const Item& item) const {
    const float width = DpToPixels(item.sizeDp.x), height = DpToPixels(item.sizeDp.y);
    if (item.placement.fromTopLeft) {
        return {DpToPixels(item.placement.offsetDp.x), DpToPixels(item.placement.offsetDp.y), width, height};
    }
    // The safe area has its origin at the bottom-left; banners are measured from the top-left.
    const Rect safe = Screen::safeArea();
    const float left = safe.x, right = safe.x + safe.width;
    // On a screen 2000 high with a safe area at y 50 and 1850 high, top is 2000 - 1900 = 100 and
    // bottom is 2000 - 50 = 1950.
    const float top = ScreenHeight() - (safe.y + safe.height), bottom = ScreenHeight() - safe.y;
    const float centreX = (left + right - width) / 2, centreY = (top + bottom - height) / 2;
    switch (item.placement.position) {
        case Position::Top:
            return {centreX, top, width, height};
        case Position::Bottom:
            return {centreX, bottom - height, width, height};
        case Position::TopLeft:
            return {left, top, width, height};
        case Position::TopRight:
            return {right - width, top, width, height};
        case Position::BottomLeft:
            return {left, bottom - height, width, height};
        case Position::BottomRight:
            return {right - width, bottom - height, width, height};
        case Position::Center:
            return {centreX, centreY, width, height};
    }
    // Reached only by a value outside the enumeration, which is treated as Bottom.
    return {centreX, bottom - height, width, height};
}

Overlay::ItemId Overlay::ShowBanner(Banner banner) {
    Item& item = AddItem(Kind::Banner);
    item.sizeDp = banner.sizeDp;
    item.placement = banner.placement;
    const ItemId id = item.id;
    GameObject& layer = NewLayer("Banner", ++nextBand_ * 100);
    item.object = &layer;
    const Rect area = BannerRect(item);
    Widget* body = nullptr;
    if (banner.image) {
        auto* texture = GameObject::Create("Banner Image", &layer.transform())->AddComponent<TextureWidget>();
        texture->SetTexture(banner.image);
        Place(*texture, area);
        body = texture;
    } else {
        Sprite& sheet = AddSprite(layer.transform(), "WhiteSquare", area, kSheet, 1);
        // Text-only banners are test adverts: marked as such, their line sized to the banner.
        const float fontDp = std::clamp(banner.sizeDp.y * 0.3f, 12.0f, 20.0f);
        const float lines = std::min(area.height, DpToPixels(fontDp * 2.6f));
        // The label is nested in the sheet, so the screen position from Place is replaced by one
        // relative to the sheet's top-left. The badge and its text below need the same.
        AddLabel(sheet.transform(), banner.text, {area.x, area.y, area.width, lines}, FontPixels(fontDp),
                 kInk, 2)
            .transform()
            .SetLocalPosition({0, -std::round((area.height - lines) / 2), 0});
        const Rect badge{area.x, area.y, DpToPixels(56), DpToPixels(18)};
        Sprite& tag = AddSprite(sheet.transform(), "WhiteSquare", badge, kTestBadge, 3);
        tag.transform().SetLocalPosition(Vector3::zero);
        AddLabel(tag.transform(), "Test Ad", badge, FontPixels(12), kInk, 4)
            .transform()
            .SetLocalPosition(Vector3::zero);
        body = &sheet;
    }
    // `body` is the layer's only direct child, which Update relies on: it places each direct child
    // over the whole banner area. Any further part has to be nested in `body`.
    body->touchable = true;
    body->gameObject().AddComponent<PointerListener>()->onClick = std::move(banner.onClick);
    return id;
}

void Overlay::PlaceBanner(ItemId id, Placement placement) {
    // Only records the placement; the next Update moves the widget.
    if (Item* item = FindItem(id); item && item->kind == Kind::Banner) item->placement = placement;
}

// ---- full-screen adverts and forms ---------------------------------------------------------------

Overlay::ItemId Overlay::ShowFullScreen(FullScreen advert) {
    Item& item = AddItem(Kind::FullScreen);
    const ItemId id = item.id;
    GameObject& layer = NewLayer("Full-screen", ++nextBand_ * 100);
    item.object = &layer;
    item.rect = {0, 0, ScreenWidth(), ScreenHeight()};
    Transform& parent = layer.transform();
    AddBlocker(parent, 1);
    const float w = ScreenWidth(), h = ScreenHeight(), margin = DpToPixels(24);
    AddLabel(parent, advert.title, {margin, margin, w - 2 * margin, DpToPixels(32)}, FontPixels(22),
             Color::white, 3);
    // The content area leaves room for the title above and a caption below. On a screen 800 dp
    // high it runs from 64 to 716 dp, and the caption starts at 728.
    const Rect content{margin, margin + DpToPixels(40), w - 2 * margin, h - 2 * margin - DpToPixels(100)};
    Widget* body = nullptr;
    if (advert.image) {
        auto* texture = GameObject::Create("Advert Image", &parent)->AddComponent<TextureWidget>();
        texture->SetTexture(advert.image);
        // The smaller ratio fits the whole image without distortion: 800 by 400 in a 400 by 600
        // area is scaled by 0.5 to 400 by 200 and centred, with 200 free above and below.
        const float scale = std::min(content.width / static_cast<float>(advert.image->width()),
                                     content.height / static_cast<float>(advert.image->height()));
        const float iw = static_cast<float>(advert.image->width()) * scale,
                    ih = static_cast<float>(advert.image->height()) * scale;
        Place(*texture,
              {content.x + (content.width - iw) / 2, content.y + (content.height - ih) / 2, iw, ih});
        texture->SetDepth(2);
        body = texture;
    } else {
        // A text-only advert is a test advert: its line on a marked sheet in the middle.
        const float sheetWidth = std::min(content.width, DpToPixels(520));
        const float sheetHeight = std::min(content.height, DpToPixels(260));
        const Rect area{content.x + (content.width - sheetWidth) / 2,
                        content.y + (content.height - sheetHeight) / 2, sheetWidth, sheetHeight};
        Sprite& sheet = AddSprite(parent, "Panel_Rounded", area, kSheet, 2);
        const float line = DpToPixels(60);
        AddLabel(sheet.transform(), advert.body, {area.x, area.y, area.width - 2 * margin, line},
                 FontPixels(18), kInk, 3)
            .transform()
            .SetLocalPosition({std::round(margin), -std::round((area.height - line) / 2), 0});
        const Rect badge{area.x, area.y, DpToPixels(64), DpToPixels(22)};
        Sprite& tag = AddSprite(sheet.transform(), "WhiteSquare", badge, kTestBadge, 3);
        tag.transform().SetLocalPosition({std::round(DpToPixels(12)), -std::round(DpToPixels(12)), 0});
        AddLabel(tag.transform(), "Test Ad", badge, FontPixels(13), kInk, 4)
            .transform()
            .SetLocalPosition(Vector3::zero);
        body = &sheet;
    }
    body->touchable = true;
    // A tap on the advert only runs this callback; the advert stays up unless something closes it.
    body->gameObject().AddComponent<PointerListener>()->onClick = std::move(advert.onClick);
    // For an image advert the body text becomes a caption at the bottom; without an image it is
    // already on the sheet.
    if (advert.image && !advert.body.empty()) {
        AddLabel(parent, advert.body, {margin, h - margin - DpToPixels(48), w - 2 * margin, DpToPixels(40)},
                 FontPixels(16), Color::white, 3);
    }
    const float close = DpToPixels(40);
    if (!advert.countdown.empty()) {
        const float width = DpToPixels(210), height = DpToPixels(32);
        // The pill sits 12 dp to the left of the close button and is centred on its height: (40 -
        // 32) / 2 puts it 4 dp lower.
        const Rect pill{w - margin - close - DpToPixels(12) - width, margin + (close - height) / 2, width,
                        height};
        Sprite& background = AddSprite(parent, "Panel_Rounded", pill, {0.25f, 0.25f, 0.25f, 0.9f}, 4);
        Label& countdown =
            AddLabel(background.transform(), advert.countdown, pill, FontPixels(16), Color::white, 5);
        countdown.transform().SetLocalPosition(Vector3::zero);
        // The handle is kept so that SetCountdown can change the text while the advert is up.
        FindItem(id)->countdown = &countdown;
    }
    const Rect closeRect{w - margin - close, margin, close, close};
    FindItem(id)->buttonRects = {closeRect};
    Sprite& closeButton = AddSprite(parent, "Circle", closeRect, {0.25f, 0.25f, 0.25f, 1}, 4);
    closeButton.touchable = true;
    AddSprite(closeButton.transform(), "Close", {0, 0, close, close}, Color::white, 5)
        .transform()
        .SetLocalPosition(Vector3::zero);
    // The advert is removed before onClose runs, so the callback finds it gone. Calling Close
    // directly removes the advert without running onClose.
    closeButton.gameObject().AddComponent<PointerListener>()->onClick =
        [this, id, onClose = std::move(advert.onClose)] {
            Close(id);
            if (onClose) onClose();
        };
    return id;
}

// The sheet's height follows from its text, so the order matters: create the sheet and labels with
// provisional sizes, measure the labels, then place the sheet and position its parts.
Overlay::ItemId Overlay::ShowForm(Form form) {
    Item& item = AddItem(Kind::Form);
    const ItemId id = item.id;
    // PressButton reads the callbacks from the item long after `form` is gone, so they are copied
    // here.
    item.buttons = form.buttons;
    GameObject& layer = NewLayer("Form", ++nextBand_ * 100);
    item.object = &layer;
    Transform& parent = layer.transform();
    AddBlocker(parent, 0.6f);

    const float width = std::min(ScreenWidth() * 0.9f, DpToPixels(420)), pad = DpToPixels(20);
    const float buttonHeight = DpToPixels(44), gap = DpToPixels(12);
    Sprite& sheet = AddSprite(parent, "Panel_Rounded", {0, 0, width, 100}, kSheet, 1);
    Label& title = AddLabel(sheet.transform(), "[b]" + form.title + "[/b]",
                            {0, 0, width - 2 * pad, DpToPixels(30)}, FontPixels(20), kInk, 2);
    Label& body =
        AddLabel(sheet.transform(), form.body, {0, 0, width - 2 * pad, 10}, FontPixels(16), kInk, 2);
    body.SetOverflow(Label::Overflow::ResizeHeight);
    // One or two buttons share a row; three or more are stacked, one per row.
    const bool stacked = form.buttons.size() > 2;
    const size_t rows = stacked ? form.buttons.size() : (form.buttons.empty() ? 0 : 1);
    // `rows` is unsigned, so without the test rows - 1 would wrap round for a form that has no
    // buttons. In dp, three stacked buttons need 3 * 44 + 2 * 12 = 156.
    const float buttonsHeight = rows > 0 ? rows * buttonHeight + (rows - 1) * gap : 0;
    // In dp, a title 30 high, a body 60 high and one row of buttons give 20 + 30 + 12 + 60 + 12 +
    // 44 + 20 = 198.
    const float height = pad + title.height() + gap + body.height() + gap + buttonsHeight + pad;
    const Rect box{(ScreenWidth() - width) / 2, (ScreenHeight() - height) / 2, width, height};
    Place(sheet, box);
    item.rect = box;
    // Parts are placed in the sheet's space: x to the right, y downwards from its top-left.
    const auto inside = [&](Widget& part, float x, float y) {
        part.transform().SetLocalPosition({x, -y, 0});
    };
    inside(title, pad, pad);
    inside(body, pad, pad + title.height() + gap);
    const float buttonsTop = height - pad - buttonsHeight;
    // On a sheet 420 dp wide a single button is 380 wide; two are 184 each, at x 20 and 216.
    const float buttonWidth =
        stacked || form.buttons.size() < 2 ? width - 2 * pad : (width - 2 * pad - gap) / 2;
    std::vector<Rect> buttonRects;
    for (size_t i = 0; i < form.buttons.size(); ++i) {
        const float x = stacked ? pad : pad + i * (buttonWidth + gap);
        const float y = buttonsTop + (stacked ? i * (buttonHeight + gap) : 0);
        // Stored in screen pixels for GetButtonRect, whereas the widget itself is positioned
        // relative to the sheet.
        buttonRects.push_back({box.x + x, box.y + y, buttonWidth, buttonHeight});
        // The callback holds the id and index rather than a pointer to the item, since items_ may
        // have changed by the time of the press.
        inside(AddButton(sheet.transform(), form.buttons[i].label, {0, 0, buttonWidth, buttonHeight}, 3,
                         [this, id, i] { PressButton(id, i); }),
               x, y);
    }
    FindItem(id)->buttonRects = std::move(buttonRects);
    return id;
}

bool Overlay::PressButton(ItemId id, size_t index) {
    Item* item = FindItem(id);
    if (!item || item->kind != Kind::Form || index >= item->buttons.size()) return false;
    // The callback is copied out first because Close erases the item that holds it. With the form
    // already closed, the callback can show another one.
    const std::function<void()> onPress = item->buttons[index].onPress;
    Close(id);
    if (onPress) onPress();
    return true;
}

// ---- keyboard ------------------------------------------------------------------------------------

void Overlay::ShowKeyboard(std::shared_ptr<TextEntryKeyboard> keyboard) {
    // A keyboard already on display loses its view here but is not cancelled, unlike in Close.
    if (keyboardItem_ != 0) Remove(keyboardItem_);
    keyboard_ = std::move(keyboard);
    Item& item = AddItem(Kind::Keyboard);
    keyboardItem_ = item.id;
    GameObject& layer = NewLayer("Keyboard", ++nextBand_ * 100);
    item.object = &layer;
    Transform& parent = layer.transform();
    AddBlocker(parent, 0.35f);
    // In dp, the field, the button row and their padding take 12 + 44 + 12 + 44 = 112, which fits
    // in the minimum height of 160.
    const float w = ScreenWidth(), h = ScreenHeight(), sheetHeight = std::max(DpToPixels(160), h * 0.4f);
    item.rect = {0, h - sheetHeight, w, sheetHeight};
    const float pad = DpToPixels(12), fieldHeight = DpToPixels(44), buttonWidth = DpToPixels(110);
    AddSprite(parent, "WhiteSquare", {0, h - sheetHeight, w, sheetHeight}, {0.15f, 0.15f, 0.17f, 1}, 1);
    AddSprite(parent, "Panel_Rounded", {pad, h - sheetHeight + pad, w - 2 * pad, fieldHeight}, Color::white,
              2);
    Label& field = AddLabel(parent, "", {2 * pad, h - sheetHeight + pad, w - 4 * pad, fieldHeight},
                            FontPixels(18), kInk, 3);
    field.SetAlignment(Label::Alignment::Left);
    field.SetSupportEncoding(false);
    keyboardField_ = &field;
    const float buttonsTop = h - sheetHeight + 2 * pad + fieldHeight;
    // The buttons hold the keyboard weakly: they do not extend its life, and a press after it is
    // gone does nothing.
    std::weak_ptr<TextEntryKeyboard> weak = keyboard_;
    AddButton(parent, "Cancel", {w - 2 * (buttonWidth + pad), buttonsTop, buttonWidth, fieldHeight}, 4,
              [weak] {
                  if (auto k = weak.lock()) k->Cancel();
              });
    AddButton(parent, "Done", {w - buttonWidth - pad, buttonsTop, buttonWidth, fieldHeight}, 4, [weak] {
        if (auto k = weak.lock()) k->Submit();
    });
    // Fills the field at once instead of leaving it blank until the next Update. If the keyboard
    // is already inactive, this removes the new item again.
    UpdateKeyboard();
}

// Cancel and Submit do not remove the view themselves; it goes when this check finds the keyboard
// inactive.
void Overlay::UpdateKeyboard() {
    if (!keyboard_) return;
    if (!keyboard_->isActive()) {
        Remove(keyboardItem_);
        keyboard_.reset();
        keyboardItem_ = 0;
        return;
    }
    if (Label* field = keyboardField_.get()) {
        field->SetText(keyboard_->displayText());
        // The colour depends on the entered text, not on the displayed string, so whatever is
        // displayed while nothing has been entered appears grey.
        field->SetColor(keyboard_->text().empty() ? Color{0.55f, 0.55f, 0.58f, 1} : kInk);
    }
}

// ---- every frame ---------------------------------------------------------------------------------

void Overlay::Update() {
    // Both calls may remove items, so they run before the loop, which must not see items_ change
    // under it.
    UpdateToasts();
    UpdateKeyboard();
    for (Item& item : items_) {
        if (item.kind != Kind::Banner || !item.object) continue;
        // Recomputed each frame, so a new placement or a change of screen size or safe area takes
        // effect without further calls.
        const Rect area = BannerRect(item);
        for (Transform* child : item.object->transform().children()) {
            if (Widget* body = child->gameObject().GetComponent<Widget>()) Place(*body, area);
        }
    }
}

}  // namespace engine
