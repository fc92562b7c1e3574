/*
 * Checks how touches, mouse movement and the wheel become events on widgets. Hit tests ask
 * RaycastAll which widget lies under a screen point; event tests send touch phases and compare
 * what the handlers heard, in order, through a journal shared by the scene's recorders. A frame
 * runs after the widgets are added and before the first touch, so that they are laid out and
 * attached to their panel. Points are pixels on a 1280 x 720 screen with the origin at the
 * bottom-left, so a widget at position zero is centred on (640, 360). The last test replaces
 * direct calls with scripted platform input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputSource.h"

#include "WidgetScene.h"

namespace widgets_test {
namespace {

using engine::Vector2;
using engine::Widget;
using Phase = engine::WidgetEvents::Phase;

// Writes every event it hears into a shared journal, tagged with its object's name.
struct Recorder : engine::Component, engine::PointerHandler {
    std::vector<std::string>* journal = nullptr;
    void Log(const std::string& event) { journal->push_back(gameObject().name + ":" + event); }
    void OnPress(bool down) override { Log(down ? "down" : "up"); }
    void OnClick() override { Log("click"); }
    void OnDoubleClick() override { Log("double"); }
    void OnDragStart() override { Log("dragstart"); }
    // Keeps the horizontal part alone and cuts it to a whole number, so a drag of (60, 0) is
    // written as "drag60" and vertical movement leaves no trace in the number.
    void OnDrag(Vector2 delta) override { Log("drag" + std::to_string(static_cast<int>(delta.x))); }
    void OnDragEnd() override { Log("dragend"); }
    void OnScroll(float delta) override { Log("scroll" + std::to_string(static_cast<int>(delta))); }
    void OnHover(bool over) override { Log(over ? "hover" : "unhover"); }
};

// Adds touchable, recorded widgets to the plain scene. The recorders hold a pointer to this
// scene's journal, so events from several widgets land in one list and their relative order can be
// compared.
struct EventScene : WidgetScene {
    std::vector<std::string> journal;

    Widget* Button(const std::string& name, int width, int height, engine::Vector3 position = {},
                   int depth = 0, engine::Transform* parent = nullptr) {
        Widget* widget = Add(name, width, height, position, parent);
        widget->touchable = true;
        widget->SetDepth(depth);
        // The recorder is attached here, ahead of any listener a test adds later, so it hears an
        // event before such a listener can react to it.
        widget->gameObject().AddComponent<Recorder>()->journal = &journal;
        return widget;
    }
    // Returns the events so far, each followed by a space, and empties the list, so the next call
    // reports just what happened since. That is why the expected strings end in a space.
    std::string Journal() {
        std::string all;
        for (const std::string& line : journal) all += line + " ";
        journal.clear();
        return all;
    }
};

TEST(HitTesting, TheTopmostTouchableWidgetByDepthWins) {
    EventScene scene;
    Widget* back = scene.Button("Back", 400, 400, {}, 1);
    Widget* front = scene.Button("Front", 100, 100, {}, 5);
    scene.Add("Untouchable", 600, 600, {})->SetDepth(9);  // not touchable: never hit
    scene.Frame();
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640, 360}), front);
    // 150 pixels to the right is outside Front, which reaches 50 from the centre, but inside Back,
    // which reaches 200.
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640 + 150, 360}), back);
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({5, 5}), nullptr);

    // No frame runs after this or the alpha change below, so hit testing has to use the current
    // depth and alpha, not values kept from the last layout.
    front->SetDepth(0);  // now behind the back widget
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640, 360}), back);
    back->SetAlpha(0);  // invisible widgets take no touches
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640, 360}), front);
}

TEST(HitTesting, PanelDepthComesBeforeWidgetDepthAndClippingHides) {
    EventScene scene;
    engine::GameObject* upper = engine::GameObject::Create("Upper panel", &scene.rootObject->transform());
    auto* upperPanel = upper->AddComponent<engine::Panel>();
    upperPanel->SetDepth(10);
    // Low has the far greater widget depth, 100 against 0, so High can win just through its
    // panel's depth of 10.
    Widget* low = scene.Button("Low", 200, 200, {}, 100);
    Widget* high = scene.Button("High", 200, 200, {}, 0, &upper->transform());
    scene.Frame();
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640, 360}), high);

    // Clip the upper panel to its left half: the right half of its widget is no longer there.
    upperPanel->clipping = engine::Panel::Clipping::Clip;
    // Centred on -50 and 100 wide, the region runs from -100 to 0 units, or pixels 540 to 640. The
    // point at 590 is inside it; at 690 the touch falls through to the panel below.
    upperPanel->baseClipRegion = {-50, 0, 100, 200};
    scene.Frame();
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640 - 50, 360}), high);
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640 + 50, 360}), low);
}

TEST(HitTesting, ScaledAndRotatedWidgetsAreHitWhereTheyAreDrawn) {
    EventScene scene;
    Widget* widget = scene.Button("Needle", 200, 20);
    // Turned a quarter, the 200 x 20 widget is 20 wide and 200 tall: 90 pixels up is within its
    // reach of 100, while 90 to the right is past its reach of 10.
    widget->transform().SetLocalEulerAngles({0, 0, 90});
    scene.Frame();
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640, 360 + 90}), widget);
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640 + 90, 360}), nullptr);
    widget->transform().SetLocalEulerAngles({0, 0, 0});
    // At double scale the widget reaches 200 pixels from the centre, so 190 hits where the
    // unscaled 100 would miss. The transform is read straight away, with no frame between.
    widget->transform().SetLocalScale({2, 2, 1});
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640 + 190, 360}), widget);
}

TEST(HitTesting, HigherRootsSeeTouchesFirst) {
    EventScene scene;
    scene.Button("Game button", 200, 200);
    engine::GameObject* overlayObject = engine::GameObject::Create("Other root");
    auto* overlayRoot = overlayObject->AddComponent<engine::WidgetRoot>();
    overlayRoot->depth = 5;
    overlayObject->AddComponent<engine::Panel>();
    overlayObject->AddComponent<engine::WidgetEvents>();
    // Both buttons have widget depth 0 and cover the tested point, so the order of the roots
    // decides.
    Widget* cover = scene.Button("Cover", 100, 100, {}, 0, &overlayObject->transform());
    scene.Frame();
    EXPECT_EQ(engine::WidgetEvents::RaycastAll({640, 360}), cover);
}

TEST(Events, TapIsPressReleaseClick) {
    EventScene scene;
    Widget* button = scene.Button("Button", 200, 100);
    scene.Frame();
    scene.Tap(scene.ScreenCentre(*button));
    EXPECT_EQ(scene.Journal(), "Button:down Button:up Button:click ");
}

TEST(Events, ReleasingAwayFromTheButtonIsNoClick) {
    EventScene scene;
    scene.Button("Button", 60, 40);
    scene.Frame();
    scene.Touch(0, Phase::Began, {640, 360});
    // The button is 40 high and reaches 20 pixels above its centre, so 25 leaves it. The press is
    // still released on the button it began on, but a click needs the touch to end there too.
    scene.Touch(0, Phase::Moved, {640, 360 + 25});  // within the drag threshold, but off the button
    scene.Touch(0, Phase::Ended, {640, 360 + 25});
    EXPECT_EQ(scene.Journal(), "Button:down Button:up ");
}

TEST(Events, DragPastTheThresholdIsADragNotAClick) {
    EventScene scene;
    scene.Button("Area", 1000, 600);
    scene.Frame();
    scene.Touch(0, Phase::Began, {640, 360});
    scene.Touch(0, Phase::Moved, {660, 360});  // 20 px: still a tap
    // The 20 pixels that were held back are added to the 40 of this step, so the handler loses no
    // movement. The next step reports its own 10.
    scene.Touch(0, Phase::Moved, {700, 360});  // 60 px: a drag, carrying all 60 px
    scene.Touch(0, Phase::Moved, {710, 360});
    scene.Touch(0, Phase::Ended, {710, 360});
    // The drag ends before the release, and no click follows although the finger is still over the
    // widget.
    EXPECT_EQ(scene.Journal(), "Area:down Area:dragstart Area:drag60 Area:drag10 Area:dragend Area:up ");
}

TEST(Events, CancelledTouchEndsWithoutAClick) {
    EventScene scene;
    scene.Button("Button", 200, 100);
    scene.Frame();
    scene.Touch(3, Phase::Began, {640, 360});
    // The button still hears a release, so it cannot stay stuck in its pressed state, and the
    // touch is removed from the active list.
    engine::WidgetEvents::CancelAll();
    EXPECT_EQ(scene.Journal(), "Button:down Button:up ");
    EXPECT_TRUE(engine::WidgetEvents::activeTouches().empty());
}

TEST(Events, TwoQuickTapsAreADoubleClickAndAThirdStartsAgain) {
    EventScene scene;
    scene.Button("Area", 400, 400);
    scene.Frame();
    scene.Tap({640, 360});
    scene.Frame(0.1f);
    // The second tap is 0.1 seconds later and about 5 pixels away, so a pair is tolerant of small
    // shifts. The second click is reported before the double click.
    scene.Tap({645, 362});
    EXPECT_EQ(scene.Journal(), "Area:down Area:up Area:click Area:down Area:up Area:click Area:double ");
    scene.Frame(0.1f);
    scene.Tap({640, 360});  // the third tap is the first of a new pair
    EXPECT_EQ(scene.Journal(), "Area:down Area:up Area:click ");
}

TEST(Events, SlowOrDistantSecondTapIsNoDoubleClick) {
    EventScene scene;
    scene.Button("Area", 1000, 600);
    scene.Frame();
    scene.Tap({640, 360});
    scene.Frame(0.5f);  // longer than the double-click time
    scene.Tap({640, 360});
    scene.Frame(0.05f);
    // The two taps before this one are too far apart in time and the last two too far apart in
    // place, so each rule is tested separately.
    scene.Tap({640 + 200, 360});  // quick, but far from the last one
    const std::string journal = scene.Journal();
    EXPECT_EQ(journal.find("double"), std::string::npos) << journal;
}

TEST(Events, PinchTracksTwoDraggingTouchesOverTheSameArea) {
    EventScene scene;
    Widget* area = scene.Button("Area", 1200, 700);
    scene.Frame();
    // The handler measures the distance between the dragging touches whose current widget is the area.
    std::vector<float> distances;
    auto* listener = area->gameObject().AddComponent<engine::PointerListener>();
    listener->onDrag = [&](Vector2) {
        std::vector<Vector2> points;
        for (const auto& touch : engine::WidgetEvents::activeTouches()) {
            // A touch counts once its own drag has begun. When the first finger moves, the second
            // is still resting, so one point is found and no distance is stored.
            if (touch.dragStarted && touch.current.get() == &area->gameObject())
                points.push_back(touch.position);
        }
        if (points.size() == 2) distances.push_back(Vector2::Distance(points[0], points[1]));
        // The current touch is set while a handler runs and is null again once the events are
        // done, which the last line of the test checks.
        EXPECT_NE(engine::WidgetEvents::currentTouch(), nullptr);
    };
    scene.Touch(0, Phase::Began, {540, 360});
    scene.Touch(1, Phase::Began, {740, 360});
    EXPECT_EQ(engine::WidgetEvents::activeTouches().size(), 2u);
    scene.Touch(0, Phase::Moved, {480, 360});
    scene.Touch(1, Phase::Moved, {800, 360});
    scene.Touch(0, Phase::Moved, {440, 360});
    scene.Touch(1, Phase::Moved, {840, 360});
    scene.Touch(0, Phase::Ended, {440, 360});
    scene.Touch(1, Phase::Ended, {840, 360});
    // The first stored distance comes with the second finger's first move: 800 - 480 = 320. Then
    // each finger moves 40 further out in turn, giving 800 - 440 = 360 and 840 - 440 = 400.
    EXPECT_EQ(distances, (std::vector<float>{320, 360, 400}));
    EXPECT_TRUE(engine::WidgetEvents::activeTouches().empty());
    const std::string journal = scene.Journal();
    EXPECT_EQ(journal.find("click"), std::string::npos);
    EXPECT_EQ(engine::WidgetEvents::currentTouch(), nullptr);
}

TEST(Events, ScrollAndHoverReachTheWidgetUnderTheMouse) {
    EventScene scene;
    scene.Button("Left", 200, 200, {-300, 0, 0});
    scene.Button("Right", 200, 200, {300, 0, 0});
    scene.Frame();
    engine::WidgetEvents::Hover({340, 360});
    engine::WidgetEvents::Scroll({340, 360}, 3);
    // Pixel 940 is the centre of Right, at 640 + 300. The widget being left hears of it before the
    // new one is told, and moving to empty space at (10, 10) sends just the unhover.
    engine::WidgetEvents::Hover({940, 360});
    engine::WidgetEvents::Hover({10, 10});
    EXPECT_EQ(scene.Journal(), "Left:hover Left:scroll3 Left:unhover Right:hover Right:unhover ");
    EXPECT_EQ(engine::WidgetEvents::hoveredObject(), nullptr);
}

TEST(Events, AHandlerThatHidesItsButtonStopsFurtherEvents) {
    EventScene scene;
    Widget* button = scene.Button("Button", 200, 100);
    auto* closer = button->gameObject().AddComponent<engine::PointerListener>();
    closer->onPress = [&](bool down) {
        // Reacts to the release, not the press, so the button vanishes between the up event and
        // the click that would follow it.
        if (!down) button->gameObject().SetActive(false);
    };
    scene.Frame();
    scene.Tap({640, 360});
    // The recorder came first and heard the release; nothing heard a click of a hidden button.
    EXPECT_EQ(scene.Journal(), "Button:down Button:up ");
}

TEST(Events, DisabledHandlersHearNothing) {
    EventScene scene;
    Widget* button = scene.Button("Button", 200, 100);
    // Disables the component while the button itself stays active and touchable, so the tap still
    // lands on it.
    button->GetComponent<Recorder>()->SetEnabled(false);
    scene.Frame();
    scene.Tap({640, 360});
    EXPECT_EQ(scene.Journal(), "");
}

}  // namespace
}  // namespace widgets_test

namespace widgets_test {
namespace {

TEST(WidgetInputAdapter, PlatformTouchesMouseAndWheelReachWidgets) {
    EventScene scene;
    auto source = std::make_unique<engine::ScriptedInputSource>();
    // Keeps a plain pointer for driving the script, taken before the source is moved into the
    // input system, which owns it from then on. It is valid as long as that system lives.
    engine::ScriptedInputSource* script = source.get();
    engine::InputSystem input(std::move(source), engine::InputAxes{});
    scene.rootObject->AddComponent<engine::WidgetInput>();
    scene.rootObject->AddComponent<engine::WidgetInput>();  // a second one hands nothing over twice
    scene.Button("Button", 200, 100);
    scene.Frame();

    script->TouchDown(7, {640, 360});
    // The press and the release each get a frame of their own, as the adapter hands platform input
    // over while a frame runs.
    scene.Frame();
    script->TouchUp(7);
    scene.Frame();
    EXPECT_EQ(scene.Journal(), "Button:down Button:up Button:click ");

    script->MoveMouse({650, 365});
    script->Scroll({0, 2});
    // Move and wheel arrive in the same frame, and the hover is reported first. The wheel's
    // vertical part, 2, is the amount passed on.
    scene.Frame();
    EXPECT_EQ(scene.Journal(), "Button:hover Button:scroll2 ");

    script->TouchDown(1, {640, 360});
    scene.Frame();
    // Losing focus ends the held touch at once, without waiting for a frame, and in the same way
    // as a cancel: a release but no click.
    scene.runtime.SendApplicationFocus(false);
    EXPECT_EQ(scene.Journal(), "Button:down Button:up ");
    EXPECT_TRUE(engine::WidgetEvents::activeTouches().empty());
}

}  // namespace
}  // namespace widgets_test
