/*
 * Tests how raw device events become the state that game code reads. A scripted source queues
 * events, a runtime frame makes the input system sample them, and the static Input calls report
 * keys, axes, touches, controllers and motion for that frame. Events queued between two frames are
 * therefore seen together, and "down", "up" and touch phases hold for single frames. Fixtures
 * derived from the base one differ only in the axes they pass to it.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputSource.h"

using engine::Input;
using engine::InputAxes;
using engine::Touch;
using engine::Vector2;
namespace KeyCode = engine::KeyCode;

namespace {

using Definition = InputAxes::Definition;

class InputSystemTest : public ::testing::Test {
protected:
    // With no axes given, the system has none defined; AxisTest and TiltTest pass their own.
    explicit InputSystemTest(InputAxes axes = {}) {
        engine::Log::SetQuiet(true);
        auto owned = std::make_unique<engine::ScriptedInputSource>();
        // Kept as a plain pointer because ownership moves to the input system on the next line. It
        // must not be used once input is gone.
        script = owned.get();
        input = std::make_unique<engine::InputSystem>(std::move(owned), std::move(axes));
    }
    // The expected axis values below are worked out for this default step of 0.1 s.
    void Frame(float seconds = 0.1f) { runtime.Frame(seconds); }

    // Declared before input, so the runtime is destroyed after the system that works with it.
    engine::Runtime runtime;
    engine::ScriptedInputSource* script = nullptr;
    std::unique_ptr<engine::InputSystem> input;
};

// ---- keys --------------------------------------------------------------------------------------------

TEST_F(InputSystemTest, AKeyGoesDownAndUpOncePerPress) {
    script->PressKey('h');
    Frame();
    // 104 is the code of h; keys can be asked for by code or by name.
    EXPECT_TRUE(Input::GetKeyDown(104));
    EXPECT_TRUE(Input::GetKey("h"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(104));
    EXPECT_TRUE(Input::GetKey(104));
    EXPECT_FALSE(Input::GetKeyUp(104));
    script->ReleaseKey('h');
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("h"));
    EXPECT_FALSE(Input::GetKey(104));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(104));

    script->TapKey(KeyCode::DpadCenter);  // pressed and released between two frames
    Frame();
    // Both edges fall into the same frame, so neither is lost although the key is already up when
    // the frame samples it.
    EXPECT_TRUE(Input::GetKeyDown(10));
    EXPECT_TRUE(Input::GetKeyUp(10));
    EXPECT_TRUE(Input::GetKey(10)) << "a quick tap reads as held for its frame";
    EXPECT_TRUE(Input::anyKey());
    Frame();
    EXPECT_FALSE(Input::GetKey(10));
    EXPECT_FALSE(Input::GetKeyDown(10));

    // An unknown name reads as a key that is not held.
    EXPECT_FALSE(Input::GetKey("no such key"));
}

// ---- axes --------------------------------------------------------------------------------------------

class AxisTest : public InputSystemTest {
protected:
    // Sensitivity is the speed towards the pressed side and gravity the speed back to rest, both
    // per second: in a 0.1 s frame Steer rises by 0.3 and falls by 0.2. Stick is defined twice,
    // once for a controller axis and once for keys, to test how definitions with one name combine.
    AxisTest()
        : InputSystemTest(InputAxes({
              {.name = "Steer",
               .negative = 'a',
               .positive = 'd',
               .gravity = 2,
               .sensitivity = 3,
               .snap = true},
              {.name = "Slow",
               .positive = 'w',
               .gravity = 1,
               .sensitivity = 1,
               .dead = 0.25f,
               .invert = true},
              {.name = "Stick",
               .type = Definition::Type::JoystickAxis,
               .sensitivity = 1,
               .dead = 0.2f,
               .axis = 0},
              {.name = "Stick", .negative = 'j', .positive = 'l', .sensitivity = 100},
          })) {}
};

TEST_F(AxisTest, TheSmoothedReadEasesInAndOutWhileTheRawReadFollowsTheKeys) {
    script->PressKey('d');
    // Steps of 0.3; the fourth would reach 1.2 and is held at 1.
    const float rising[] = {0.3f, 0.6f, 0.9f, 1.0f};
    for (float expected : rising) {
        Frame();
        EXPECT_NEAR(Input::GetAxis("Steer"), expected, 1e-5f);
        EXPECT_EQ(Input::GetAxisRaw("Steer"), 1);
    }
    script->ReleaseKey('d');
    Frame();
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.8f, 1e-5f);  // gravity 2 per second
    EXPECT_EQ(Input::GetAxisRaw("Steer"), 0);

    script->PressKey('a');  // snap: a reversal starts from rest
    Frame();
    // Steer stood at 0.8. Snap drops it to 0 before the step of 0.3 towards a; without snap it
    // would read 0.5.
    EXPECT_NEAR(Input::GetAxis("Steer"), -0.3f, 1e-5f);
    EXPECT_EQ(Input::GetAxisRaw("Steer"), -1);
}

TEST_F(AxisTest, SmoothingRunsOnRealTimeEvenWhenTheGameIsPaused) {
    // With a scale of 0 game time stands still, yet the axis must still move by its full 0.3.
    engine::Time::SetTimeScale(0);
    script->PressKey('d');
    Frame();
    EXPECT_NEAR(Input::GetAxis("Steer"), 0.3f, 1e-5f);
    // The scale is set through a static call and not through the fixture, so it is put back for
    // the tests that follow.
    engine::Time::SetTimeScale(1);
}

TEST_F(AxisTest, DeadZonesInversionAndSharedNames) {
    script->PressKey('w');
    Frame();
    EXPECT_EQ(Input::GetAxis("Slow"), 0);  // 0.1 is inside the dead zone
    // The raw read skips smoothing and the dead zone but still applies the inversion.
    EXPECT_EQ(Input::GetAxisRaw("Slow"), -1);
    Frame(0.2f);
    // 0.1 + 0.2 = 0.3 is past the dead zone of 0.25 and is then inverted. Key axes are not
    // rescaled: that would give only (0.3 - 0.25) / 0.75, about 0.067.
    EXPECT_NEAR(Input::GetAxis("Slow"), -0.3f, 1e-5f);

    const int pad = script->PlugController("Pad");
    script->SetControllerAxis(pad, 0, 0.1f);
    Frame();
    EXPECT_EQ(Input::GetAxis("Stick"), 0);
    script->SetControllerAxis(pad, 0, -0.6f);
    Frame();
    // (0.6 - 0.2) / (1 - 0.2) = 0.5, with the sign of the stick kept.
    EXPECT_NEAR(Input::GetAxis("Stick"), -0.5f, 1e-5f);  // rescaled outside the dead zone
    script->PressKey('l');                               // the keys of the same name read further out
    Frame();
    // At sensitivity 100 the keys reach 1 in a single frame. The value furthest from 0 wins over
    // the stick's -0.5; adding the two would give 0.5.
    EXPECT_EQ(Input::GetAxis("Stick"), 1);
}

TEST_F(AxisTest, GameCodeCanSetAnAxisAndResetClearsEverything) {
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_FALSE(Input::HasAxis("Horizontal"));
    // Setting an unknown axis creates it, and the value survives the next frame because no
    // definition drives it.
    Input::SetAxis("Horizontal", 0.4f);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.4f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.4f);
    Input::SetAxis("Steer", -2);  // clamped
    // The new value can be read at once, without a frame in between.
    EXPECT_EQ(Input::GetAxis("Steer"), -1);

    script->PressKey('d');
    script->TouchDown(1, {10, 10});
    Frame();
    // An axis name also works as a button, down while one of its keys is held.
    EXPECT_TRUE(Input::GetButton("Steer"));
    EXPECT_TRUE(Input::GetButtonDown("Steer"));
    Input::ResetInputAxes();
    // Keys and axes are cleared as soon as the reset returns; the touch reports its end in the
    // next frame.
    EXPECT_FALSE(Input::GetKey('d'));
    EXPECT_EQ(Input::GetAxis("Steer"), 0);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The finger is still down in the script, but its touch is reported as Canceled for one frame
    // and then dropped.
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Canceled);
    script->ReleaseKey('d');  // the release of a key that reset already let go of is ignored
    Frame();
    EXPECT_FALSE(Input::GetKeyUp('d'));
    EXPECT_EQ(Input::touchCount(), 0);
}

// ---- touches -----------------------------------------------------------------------------------------

TEST_F(InputSystemTest, TouchesCarryIdsAndPhasesFromBeganToEnded) {
    // The source's touch ids can be any number; the system gives out small finger ids from 0.
    script->TouchDown(1001, {100, 200});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);

    script->TouchDown(2002, {500, 300});
    script->TouchMove(1001, {110, 190});
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    const Touch& first = Input::GetTouch(0);
    EXPECT_EQ(first.phase, Touch::Phase::Moved);
    // The delta is the movement since the last frame, (110 - 100, 190 - 200), while rawPosition
    // stays where the touch began.
    EXPECT_EQ(first.deltaPosition, Vector2(10, -10));
    EXPECT_EQ(first.rawPosition, Vector2(100, 200));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, Touch::Phase::Began);

    script->TouchUp(1001);
    Frame();
    // An ended touch keeps its place for this one frame. After that the other touch moves up to
    // index 0 but keeps finger id 1, so a finger must be followed by its id and not by its index.
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, Touch::Phase::Stationary);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    script->TouchDown(3003, {0, 0});  // takes the smallest free id
    script->TouchUp(3003);            // and ends before the next frame
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 0);
    // Unlike a key tap, a touch that starts and ends between two frames is spread over two: Began
    // now, Ended in the next.
    EXPECT_EQ(Input::GetTouch(1).phase, Touch::Phase::Began);
    Frame();
    EXPECT_EQ(Input::GetTouch(1).phase, Touch::Phase::Ended);

    EXPECT_EQ(Input::GetTouch(7).fingerId, 0);  // out of range: an empty touch, not a crash
}

TEST_F(InputSystemTest, TheMouseIsOneTouchWhileItsLeftButtonIsHeld) {
    script->MoveMouse({40, 50});
    script->PressMouseButton(1);
    Frame();
    // Button 1 makes no touch; only button 0 does.
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), engine::Vector3(40, 50, 0));

    script->PressMouseButton(0);
    script->MoveMouse({60, 50});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    // The touch takes the position after the move, since press and move were sampled in the same
    // frame.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(60, 50));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));

    script->ReleaseMouseButton(0);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Ended);
    script->PressMouseButton(0);  // a second tap soon after, in the same place
    Frame();
    // The first touch was dropped when this frame began, so only the new one is listed.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);

    script->Scroll({0, -3});
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, -3));
    Frame();
    // Scrolling counts for the frame it arrived in and does not add up.
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

// ---- controllers -------------------------------------------------------------------------------------

TEST_F(InputSystemTest, ControllersKeepTheirSlotsAcrossHotPlugging) {
    using Names = std::vector<std::string>;
    // PlugController returns a device id for use with the script; the place in GetJoystickNames is
    // the slot.
    const int xbox = script->PlugController("Xbox Wireless Controller");
    const int nameless = script->PlugController("");
    Frame();
    // A controller without a name still takes a slot and looks just like an empty one in this
    // list.
    EXPECT_EQ(Input::GetJoystickNames(), (Names{"Xbox Wireless Controller", ""}));

    script->UnplugController(xbox);
    Frame();
    EXPECT_EQ(Input::GetJoystickNames(), (Names{"", ""}));  // the slot stays, empty

    const int sony = script->PlugController("PLAYSTATION(R)3 Controller");
    const int keyboard = script->PlugController("AT Translated Set 2 keyboard");
    Frame();
    // The new controller fills the freed slot 0 and the keyboard goes behind, so the nameless one
    // stays in slot 1.
    EXPECT_EQ(Input::GetJoystickNames(),
              (Names{"PLAYSTATION(R)3 Controller", "", "AT Translated Set 2 keyboard"}));

    script->SetControllerButton(keyboard, 3, true);
    script->SetControllerButton(sony, 3, true);
    Frame();
    // Joystick numbers count from 1, with 0 for any, while the list counts from 0: sony is
    // joystick 1 and the keyboard joystick 3.
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::JoystickButton(0, 3)));  // any controller
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton(1, 3)));      // the one in slot 1
    EXPECT_TRUE(Input::GetKey("joystick 3 button 3"));
    EXPECT_FALSE(Input::GetKey(KeyCode::JoystickButton(2, 3)));

    script->UnplugController(sony);  // unplugged while held: its buttons come up
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::JoystickButton(1, 3)));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::JoystickButton(0, 3)));  // still held on the keyboard
    EXPECT_TRUE(Input::GetKey(KeyCode::JoystickButton(0, 3)));

    EXPECT_TRUE(Input::RumbleController(-1, 0.5f, 1, 0.2f));
    EXPECT_FALSE(Input::RumbleController(0, 1, 1, 1));  // nobody in slot 0 now
    // Device -1 reached both connected controllers, and the refused call for slot 0 left no
    // request.
    ASSERT_EQ(script->rumbleRequests().size(), 2u);
    EXPECT_EQ(script->rumbleRequests()[0].device, nameless);
    EXPECT_EQ(script->rumbleRequests()[1].device, keyboard);
}

TEST_F(InputSystemTest, PadButtonsAlsoReadAsPadAxes) {
    const int pad = script->PlugController("Pad");
    script->SetControllerButton(pad, engine::ControllerSlots::kPadLeft, true);
    script->SetControllerButton(pad, engine::ControllerSlots::kPadDown, true);
    Frame();
    // Read from the controllers directly, as this fixture defines no axes. Left is negative and
    // down is positive.
    EXPECT_EQ(input->controllers().axis(0, engine::ControllerSlots::kPadX), -1);
    EXPECT_EQ(input->controllers().axis(0, engine::ControllerSlots::kPadY), 1);
}

// ---- motion ------------------------------------------------------------------------------------------

class TiltTest : public InputSystemTest {
protected:
    // At sensitivity 5 a key moves its tilt axis by 0.5 in one 0.1 s frame.
    TiltTest()
        : InputSystemTest(
              InputAxes({{.name = "Tilt_Roll", .negative = 'j', .positive = 'l', .sensitivity = 5},
                         {.name = "Tilt_Pitch", .negative = 'k', .positive = 'i', .sensitivity = 5}})) {}
};

TEST_F(TiltTest, WithoutASensorTheKeysTiltASimulatedDeviceThatStartsFlat) {
    Frame();
    EXPECT_EQ(Input::acceleration(), engine::Vector3(0, 0, -1));
    script->PressKey('l');
    Frame();  // the roll axis reaches 0.5: 45 degrees, right edge down
    // At 45 degrees, x is the sine and z the negative cosine, so the vector keeps a length of 1.
    EXPECT_NEAR(Input::acceleration().x, 0.7071f, 1e-4f);
    EXPECT_NEAR(Input::acceleration().z, -0.7071f, 1e-4f);
    EXPECT_NEAR(Input::acceleration().magnitude(), 1, 1e-5f);
}

TEST_F(TiltTest, ARealSensorReportsWhatItReads) {
    script->SetAcceleration({0.25f, 0, 0.9f});  // face down
    script->PressKey('l');
    Frame();
    // The sensor wins over the held key, and its reading is passed on without being scaled to
    // length 1.
    EXPECT_EQ(Input::acceleration(), engine::Vector3(0.25f, 0, 0.9f));
    script->SetAcceleration({0, 0, 0});  // a zero vector is a valid reading
    Frame();
    // Zero must not be taken for a missing sensor, which would bring back the simulated tilt of
    // the held key.
    EXPECT_EQ(Input::acceleration(), engine::Vector3(0, 0, 0));
}

// No fixture here, so no input system exists while these static calls are made.
TEST(InputWithoutSystem, EveryQueryAnswersNothing) {
    EXPECT_FALSE(Input::GetKey(104));
    EXPECT_EQ(Input::GetAxis("Vertical_Extra"), 0);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(Input::GetJoystickNames().empty());
    // Even with no system the device reads as lying flat, not as weightless.
    EXPECT_EQ(Input::acceleration(), engine::Vector3(0, 0, -1));
    EXPECT_FALSE(Input::RumbleController(-1, 1, 1, 1));
}

}  // namespace
