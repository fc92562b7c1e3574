/*
 * Exercises the overlay that lies above the game: forms, banners, toasts, full-screen adverts and
 * the text entry keyboard. Each test taps the screen and looks at who received the touch, the
 * overlay item through its callback or the game through a click counter on a button that fills the
 * screen. Frames are run between showing or moving an item and reading its rectangle or tapping
 * it. Overlay and keyboard are reached through static accessors, not through the scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetScene.h"

namespace widgets_test {
namespace {

using engine::Overlay;
using engine::TextEntryKeyboard;
using engine::Vector2;

// A game interface with one full-screen touchable button, and the overlay above it.
struct OverlayScene : WidgetScene {
    // Counts the taps that got past the overlay.
    int gameClicks = 0;
    engine::Widget* gameButton = nullptr;

    OverlayScene() {
        // As large as the root and centred on it, so a tap anywhere that the overlay leaves alone
        // is counted.
        gameButton = Add("Game button", 1280, 720);
        gameButton->touchable = true;
        gameButton->gameObject().AddComponent<engine::PointerListener>()->onClick = [this] { ++gameClicks; };
    }
    // Taps at pixels measured from the top-left, as overlay rectangles are.
    void TapFromTopLeft(float x, float y) { Tap({x, static_cast<float>(engine::Screen::height()) - y}); }
    static Vector2 Centre(engine::Rect r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
};

TEST(Overlay, AFormTakesEveryTouchUntilOneOfItsButtonsClosesIt) {
    OverlayScene scene;
    std::vector<std::string> pressed;
    // The callbacks only record that they ran. The first also writes the result of IsShowing as a
    // digit, 0 for false, which shows the state at the moment of the call.
    const Overlay::ItemId form = Overlay::Get().ShowForm(
        {"Consent",
         "We care about your privacy.",
         {{"Consent", [&] { pressed.push_back("consent:" + std::to_string(Overlay::Get().IsShowing(1))); }},
          {"Manage", [&] { pressed.push_back("manage"); }}}});
    scene.Frame();
    EXPECT_TRUE(Overlay::Get().takesAllInput());
    scene.TapFromTopLeft(5, 5);  // on the dimmed game: swallowed
    EXPECT_EQ(scene.gameClicks, 0);

    // The first button sits at the bottom-left of the dialog, 20 dp in from its edges.
    const engine::Rect dialog = Overlay::Get().GetScreenRect(form);
    // 30 in from the left and bottom edges is 10 past the 20 dp margin when a dp is one pixel, so
    // the tap lands just inside the button's corner.
    scene.TapFromTopLeft(dialog.x + 30, dialog.y + dialog.height - 30);
    EXPECT_EQ(pressed, (std::vector<std::string>{"consent:0"}));  // closed before its callback runs
    // IsShowing answers straight after the tap; whether the overlay takes all input is read after
    // another frame.
    EXPECT_FALSE(Overlay::Get().IsShowing(form));
    scene.Frame();
    EXPECT_FALSE(Overlay::Get().takesAllInput());
    scene.TapFromTopLeft(5, 5);
    EXPECT_EQ(scene.gameClicks, 1);
    // A closed form has no button left to press, so the call reports false.
    EXPECT_FALSE(Overlay::Get().PressButton(form, 0));
}

TEST(Overlay, BannersArePlacedInDensityIndependentUnits) {
    OverlayScene scene;
    engine::Screen::SetDpi(320);  // two pixels per dp
    int clicks = 0;
    const Overlay::ItemId banner = Overlay::Get().ShowBanner(
        {{320, 50}, Overlay::Placement::At(Overlay::Position::Bottom), "Test banner", nullptr, [&] {
             ++clicks;
         }});
    scene.Frame();
    // 320 x 50 dp is 640 x 100 pixels. Centred, x is (1280 - 640) / 2 = 320; at the bottom, y is
    // 720 - 100 = 620.
    EXPECT_EQ(Overlay::Get().GetScreenRect(banner), engine::Rect(320, 620, 640, 100));

    Overlay::Get().PlaceBanner(banner, Overlay::Placement::FromTopLeft(10, 20));
    scene.Frame();
    // Offsets are in dp as well: 10 and 20 become 20 and 40 pixels.
    EXPECT_EQ(Overlay::Get().GetScreenRect(banner), engine::Rect(20, 40, 640, 100));

    // Named positions keep inside the safe area (given from the bottom-left).
    engine::Screen::SetSafeArea({0, 30, 1280, 690});
    Overlay::Get().PlaceBanner(banner, Overlay::Placement::At(Overlay::Position::BottomRight));
    scene.Frame();
    const engine::Rect placed = Overlay::Get().GetScreenRect(banner);
    EXPECT_EQ(placed, engine::Rect(640, 590, 640, 100));

    // A banner takes the touches on its area only.
    scene.TapFromTopLeft(placed.x + 10, placed.y + 10);
    // Outside the banner's rectangle, so this one goes to the game.
    scene.TapFromTopLeft(100, 300);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene.gameClicks, 1);
    EXPECT_FALSE(Overlay::Get().takesAllInput());

    Overlay::Get().SetVisible(banner, false);
    scene.Frame();
    // The same point as before, so only the banner's visibility differs.
    scene.TapFromTopLeft(placed.x + 10, placed.y + 10);
    EXPECT_EQ(clicks, 1);
    // False for a hidden banner too, not just for a closed one.
    EXPECT_FALSE(Overlay::Get().IsShowing(banner));
}

TEST(Overlay, ToastsShowOneAtATimeOnRealTimeAndTakeNoTouches) {
    OverlayScene scene;
    const Overlay::ItemId first = Overlay::Get().ShowToast("Now using touch for game input!", 1);
    const Overlay::ItemId second = Overlay::Get().ShowToast("Controller disconnected!", 1);
    // Stops game time, so a toast that counted in it would never expire.
    engine::Time::SetTimeScale(0);
    scene.Frame(0.1f);
    EXPECT_TRUE(Overlay::Get().IsShowing(first));
    EXPECT_FALSE(Overlay::Get().IsShowing(second));
    scene.TapFromTopLeft(640, 600);
    EXPECT_EQ(scene.gameClicks, 1);
    // Together with the frame above this makes 1.1 seconds: the first toast's second is over and
    // the next one's has barely begun.
    for (int i = 0; i < 10; ++i) scene.Frame(0.1f);
    EXPECT_FALSE(Overlay::Get().IsShowing(first));
    EXPECT_TRUE(Overlay::Get().IsShowing(second));
}

TEST(Overlay, FullScreenAdvertClosesWithItsCloseButton) {
    OverlayScene scene;
    int closed = 0, opened = 0;
    // The first callback runs when the advert is tapped, the second when it is closed.
    const Overlay::ItemId advert = Overlay::Get().ShowFullScreen(
        {"Test Ad", "Tap to visit", nullptr, [&] { ++opened; }, [&] { ++closed; }});
    scene.Frame();
    EXPECT_TRUE(Overlay::Get().takesAllInput());
    scene.TapFromTopLeft(640, 360);  // the advert body
    EXPECT_EQ(opened, 1);
    // Gives (1236, 44): past the 24 dp margin, then 20 further into the button.
    scene.TapFromTopLeft(1280 - 24 - 20, 24 + 20);  // the close button, 24 dp in from the top-right
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Overlay::Get().IsShowing(advert));
    EXPECT_EQ(scene.gameClicks, 0);
}

TEST(Keyboard, TypingThenDoneLeavesTheTextAndFreesTheScreen) {
    OverlayScene scene;
    auto keyboard =
        TextEntryKeyboard::Open("", {TextEntryKeyboard::Layout::Default, false, false, false, false, 0},
                                "Enter developer mode password..");
    scene.Frame();
    EXPECT_EQ(TextEntryKeyboard::active(), keyboard);
    // While nothing has been typed the placeholder is displayed; text() stays separate from it.
    EXPECT_EQ(keyboard->displayText(), "Enter developer mode password..");
    EXPECT_TRUE(Overlay::Get().takesAllInput());
    keyboard->Type("clear\ndatx");  // single line: the line break is dropped
    // Takes off the x, leaving cleardat for the next letter to complete.
    keyboard->Backspace();
    keyboard->Type("a");
    EXPECT_EQ(keyboard->text(), "cleardata");
    scene.TapFromTopLeft(5, 5);
    EXPECT_EQ(scene.gameClicks, 0);

    keyboard->Submit();
    // Once submitted the text is fixed, and the handle still gives it and the status after the
    // keyboard has gone.
    keyboard->Type("ignored");
    EXPECT_EQ(keyboard->status(), TextEntryKeyboard::Status::Done);
    EXPECT_EQ(keyboard->text(), "cleardata");
    scene.Frame();
    EXPECT_EQ(TextEntryKeyboard::active(), nullptr);
    EXPECT_FALSE(Overlay::Get().takesAllInput());
}

TEST(Keyboard, TheViewsButtonsFinishIt) {
    OverlayScene scene;
    // One pixel per dp, so the dp sums below can be used as pixels.
    engine::Screen::SetDpi(160);
    auto keyboard = TextEntryKeyboard::Open("abc", {}, "");
    scene.Frame();
    // Done is the right-hand button under the field: 12 dp in from the right, below a 44 dp field.
    const float sheetTop = 720 - 720 * 0.4f;
    // 55 is half the button's width of 110, so x is 1213. Down from the sheet's top come a margin,
    // the field, a gap and 22 into the button: y is 522.
    scene.TapFromTopLeft(1280 - 12 - 55, sheetTop + 12 + 44 + 12 + 22);
    EXPECT_EQ(keyboard->status(), TextEntryKeyboard::Status::Done);

    auto second = TextEntryKeyboard::Open("", {}, "");
    scene.Frame();
    // Cancel sits one button and one gap further left: 1280 - 244 + 55 = 1091.
    scene.TapFromTopLeft(1280 - 2 * (110 + 12) + 55, sheetTop + 12 + 44 + 12 + 22);
    EXPECT_EQ(second->status(), TextEntryKeyboard::Status::Cancelled);
}

TEST(Keyboard, LayoutsLimitsAndSecureEntry) {
    OverlayScene scene;
    auto numbers =
        TextEntryKeyboard::Open("", {TextEntryKeyboard::Layout::Numbers, false, false, false, false, 4}, "");
    // The letters a and é are refused, while digits and the minus sign pass. The limit of 4 is
    // reached at 12-3, so the final 4 and 5 are dropped.
    numbers->Type("1a2-3é45");
    EXPECT_EQ(numbers->text(), "12-3");

    auto secret =
        TextEntryKeyboard::Open("", {TextEntryKeyboard::Layout::Default, false, false, true, false, 0}, "");
    EXPECT_EQ(numbers->status(), TextEntryKeyboard::Status::Cancelled) << "opening another cancels the first";
    secret->Type("pässword");
    // Eight stars for eight characters, although ä takes two bytes in UTF-8.
    EXPECT_EQ(secret->displayText(), "********");
    // Seven deletions must leave one character. The one that reaches ä has to remove both its
    // bytes; going byte by byte would leave two of the nine.
    secret->Backspace();
    secret->Backspace();
    secret->Backspace();
    secret->Backspace();
    secret->Backspace();
    secret->Backspace();
    secret->Backspace();
    EXPECT_EQ(secret->text(), "p");

    auto lines =
        TextEntryKeyboard::Open("", {TextEntryKeyboard::Layout::Default, true, true, false, false, 0}, "");
    // Multi-line entry keeps the line break that single-line entry drops.
    lines->Type("a\nb");
    EXPECT_EQ(lines->text(), "a\nb");
    lines->Cancel();
    // The first ending counts: submitting after a cancel changes nothing.
    lines->Submit();
    EXPECT_EQ(lines->status(), TextEntryKeyboard::Status::Cancelled);
}

}  // namespace
}  // namespace widgets_test
