/*
 * Runs the shipped axis definitions from axes.json through a real input system fed by a script
 * instead of devices. A test queues keys or controller values on the script, turns a frame so that
 * the system samples them, and then reads the axes through the static Input calls.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInputSource.h"

using engine::Input;
namespace KeyCode = engine::KeyCode;

namespace {

// The axes the game ships with, driven by a script.
class ContentAxesTest : public ::testing::Test {
protected:
    ContentAxesTest() {
        engine::Log::SetQuiet(true);
        auto owned = std::make_unique<engine::ScriptedInputSource>();
        // Taken before the move: the input system owns the source from here on, so this pointer is
        // good only while input lives.
        script = owned.get();
        input = std::make_unique<engine::InputSystem>(
            std::move(owned), engine::InputAxes::LoadFile(std::string(DRIVORA_CONTENT_DIR) + "/axes.json"));
    }

    engine::Runtime runtime;
    engine::ScriptedInputSource* script = nullptr;
    std::unique_ptr<engine::InputSystem> input;
};

// WASD drive and steer; the up and down arrows lean (their own axis), left and right also steer.
TEST_F(ContentAxesTest, WasdAndArrowsFeedTheExtraAxesButNotTheJoystickOnes) {
    struct Case {
        int key;
        const char* axis;
        float raw;
    };
    // Up reads as -1 on Arrows_Vertical, the opposite sign to w on Vertical_Extra.
    for (const Case& c :
         {Case{'w', "Vertical_Extra", 1}, Case{KeyCode::UpArrow, "Arrows_Vertical", -1},
          Case{'s', "Vertical_Extra", -1}, Case{KeyCode::DownArrow, "Arrows_Vertical", 1},
          Case{'d', "Horizontal_Extra", 1}, Case{KeyCode::RightArrow, "Horizontal_Extra", 1},
          Case{'a', "Horizontal_Extra", -1}, Case{KeyCode::LeftArrow, "Horizontal_Extra", -1}}) {
        SCOPED_TRACE(KeyCode::Name(c.key));
        script->PressKey(c.key);
        runtime.Frame(0.1f);
        EXPECT_EQ(Input::GetAxisRaw(c.axis), c.raw);
        // One 0.1 s frame from rest covers 0.3 of the way, a rate of 3 per second.
        EXPECT_NEAR(Input::GetAxis(c.axis), 0.3f * c.raw, 1e-5f);
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
        EXPECT_EQ(Input::GetAxis("Vertical"), 0);
        script->ReleaseKey(c.key);
        // A full second with the key up brings the axis back to rest. Without it the right arrow
        // would start from what d left on Horizontal_Extra.
        runtime.Frame(1);
    }
}

TEST_F(ContentAxesTest, ControllerSticksTriggersAndPadAreNamedAxes) {
    for (const char* name : {"Horizontal", "Vertical", "Horizontal_Extra", "Vertical_Extra",
                             "Controller_LeftStickX", "Controller_LeftStickY", "Controller_RightStickX",
                             "Controller_RightStickY", "Controller_LeftTrigger", "Controller_RightTrigger",
                             "Controller_DPadX", "Controller_DPadY", "Tilt_Roll", "Tilt_Pitch"}) {
        // An unknown axis reads 0 like one at rest, so the names are checked with HasAxis.
        EXPECT_TRUE(Input::HasAxis(name)) << name;
    }
    const int pad = script->PlugController("Xbox Wireless Controller");
    script->SetControllerAxis(pad, engine::ControllerSlots::kLeftStickX, 1);
    script->SetControllerAxis(pad, engine::ControllerSlots::kRightTrigger, 0.5f);
    script->SetControllerButton(pad, engine::ControllerSlots::kPadUp, true);
    runtime.Frame(0.1f);
    EXPECT_EQ(Input::GetAxis("Controller_LeftStickX"), 1);
    // The trigger has a dead zone of 0.05 and the rest is stretched to the full range: 0.45 / 0.95
    // is about 0.474.
    EXPECT_NEAR(Input::GetAxis("Controller_RightTrigger"), (0.5f - 0.05f) / 0.95f, 1e-5f);
    // Only the pad's button was set, yet the axis follows it, with up as negative.
    EXPECT_EQ(Input::GetAxis("Controller_DPadY"), -1);
}

}  // namespace
