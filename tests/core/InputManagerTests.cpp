// The input manager: touch against controller readings, the pad, edge-detected buttons and menu
// steps, controller detection and classification, and the switch between touch and controller mode.
#include <gtest/gtest.h>

#include "core/InputManager.h"
#include "core/InputTestRig.h"
#include "core/VehicleAccelButtonHandler.h"
#include "platform/input/KeyCode.h"
#include "ui/MessagePopupManager.h"

using engine::ControllerSlots;
using engine::KeyCode::JoystickButton;
using Movement = InputManager::MovementType;

namespace {

// Raw button index handed to SetControllerButton, unlike the pad directions below, which are named
// in ControllerSlots.
constexpr int kPadBack = 4;

class InputManagerTest : public input_test::InputRig {
protected:
    // An Xbox pad, detected by the time this returns.
    int PlugPad(const char* name = "Xbox Wireless Controller") {
        // The returned device number is what the axis, button and unplug calls on the source take.
        // The frame that follows lets the input manager notice the device; without it a test's
        // first readings would be taken before detection.
        const int device = source->PlugController(name);
        Frame();
        return device;
    }
};

TEST_F(InputManagerTest, TouchWinsOverTheControllerUnlessItIsZero) {
    const int pad = PlugPad();
    source->SetControllerAxis(pad, ControllerSlots::kLeftStickX, 1.0f);
    source->SetControllerAxis(pad, ControllerSlots::kRightTrigger, 1.0f);
    Frame();

    // Touch steering of exactly 0 falls back to the controller.
    EXPECT_FLOAT_EQ(input->GetHorizontalTurn(Movement::Both), 1.0f);
    // The trigger is held along with the stick, so both the turn and the acceleration have a full
    // controller reading for the touch values below to beat.
    EXPECT_FLOAT_EQ(input->GetAcceleration(Movement::Both), 1.0f);

    // A touch value wins over a full controller deflection.
    input->SetAxis("Horizontal_TouchInput", 0.3f);
    // The values are chosen to rule out mixing. Adding touch and controller would give 1.3 for the
    // turn and 0 for the acceleration, and taking the larger turn would give 1.0; the expected 0.3
    // and -1.0 fit only an outright override.
    input->SetAxis("Vertical_TouchInput", -1.0f);
    Frame();
    EXPECT_FLOAT_EQ(input->GetHorizontalTurn(Movement::Both), 0.3f);
    EXPECT_FLOAT_EQ(input->GetAcceleration(Movement::Both), -1.0f);

    // Rotation reads the platform axes only: the controller is not asked.
    input->SetAxis("Horizontal_TouchInput", 0);
    // With touch cleared, the stick and trigger still held at 1.0 are the one remaining input.
    // Movement::Both would read 1.0 again here, so the zeros below come from the movement type and
    // not from an idle pad.
    input->SetAxis("Vertical_TouchInput", 0);
    Frame();
    EXPECT_FLOAT_EQ(input->GetHorizontalTurn(Movement::Rotation), 0.0f);
    EXPECT_FLOAT_EQ(input->GetAcceleration(Movement::Rotation), 0.0f);
}

TEST_F(InputManagerTest, KeyboardDrivesThroughThePlatformAxesAndLeansWithTheArrows) {
    source->PressKey('w');
    source->PressKey('d');
    // The rig's "Arrows_Vertical" axis has up as its negative key and down as its positive one, so
    // the down arrow gives a lean of +1, the sign that the on-screen LeanBackward button also
    // writes.
    source->PressKey(engine::KeyCode::DownArrow);
    // One frame is enough for exact comparisons: at a sensitivity of 1000, a frame of 1/60 s moves
    // a key axis by about 16.7, far past its full value of 1.
    Frame();
    EXPECT_FLOAT_EQ(input->GetAcceleration(Movement::Both), 1.0f);
    EXPECT_FLOAT_EQ(input->GetHorizontalTurn(Movement::Both), 1.0f);
    EXPECT_FLOAT_EQ(input->GetWheelie(), 1.0f);

    // The on-screen lean wins over the keyboard's.
    input->SetAxis("Lean_TouchInput", -1.0f);
    // No frame runs between SetAxis and this read, so a touch value must be visible at once. Key
    // and pad changes on the source are followed by a Frame before they are read.
    EXPECT_FLOAT_EQ(input->GetWheelie(), -1.0f);

    // These bindings come from the shipped ButtonMap.json that the rig loads, so changing the
    // handbrake row there can fail this test without any code change.
    source->PressKey(engine::KeyCode::Space);
    source->PressKey(engine::KeyCode::LeftShift);
    Frame();
    EXPECT_FLOAT_EQ(input->GetHandbrake(), 1.0f);
    EXPECT_FLOAT_EQ(input->GetNitro(), 1.0f);
}

TEST_F(InputManagerTest, PadLeftAndRightTogetherSteerRight) {
    const int pad = PlugPad();
    struct Case {
        bool left, right;
        float turn;
    };
    // The first case is the one that matters: left and right do not cancel to 0, right decides.
    // The other three show that each direction alone, and neither, still read as expected.
    for (const Case& c : {Case{true, true, 1.0f}, Case{true, false, -1.0f}, Case{false, true, 1.0f},
                          Case{false, false, 0.0f}}) {
        // Both buttons are written in every case, pressed or not, so nothing held in the case
        // before carries over.
        source->SetControllerButton(pad, ControllerSlots::kPadLeft, c.left);
        source->SetControllerButton(pad, ControllerSlots::kPadRight, c.right);
        Frame();
        EXPECT_FLOAT_EQ(input->GetHorizontalTurn(Movement::Both), c.turn) << c.left << c.right;
    }
}

TEST_F(InputManagerTest, ControllerPartAddsTriggersFaceButtonsAndPad) {
    const int pad = PlugPad();
    source->SetControllerButton(pad, ControllerSlots::kPadUp, true);       // throttle
    source->SetControllerAxis(pad, ControllerSlots::kLeftTrigger, 0.25f);  // brake
    Frame();
    // Full throttle from the pad less the brake trigger: 1 - 0.25 = 0.75. The tolerance covers the
    // small shift that the trigger's dead zone makes, which is why this is not an exact comparison
    // like the others.
    EXPECT_NEAR(input->GetAcceleration(Movement::Movement), 0.75f, 0.01f);  // past the dead zone
    source->SetControllerButton(pad, ControllerSlots::kPadUp, false);
    // The left trigger is still at 0.25, so the brakes would add up to 1.25. The exact -1 expected
    // below shows that the result does not go past full braking.
    source->SetControllerButton(pad, 2, true);  // the left face button brakes fully
    Frame();
    EXPECT_FLOAT_EQ(input->GetAcceleration(Movement::Movement), -1.0f);
}

TEST_F(InputManagerTest, HoldingBackGivesOnePressPerPress) {
    // Holds a button for four frames, lets go, and returns how many frames reported a press. Press
    // and release are passed in so that the same count serves both the keyboard and the pad.
    auto pressesWhileHeld = [&](auto press, auto release) {
        int presses = 0;
        press();
        for (int i = 0; i < 4; ++i) {
            Frame();
            presses += input->GetBackscreenKey() ? 1 : 0;
        }
        // The frame after the release is counted as well, so a press reported on letting go would
        // raise the total to 2.
        release();
        Frame();
        presses += input->GetBackscreenKey() ? 1 : 0;
        return presses;
    };
    // The keyboard's Escape, then again after a release.
    auto escapeDown = [&] { source->PressKey(engine::KeyCode::Escape); };
    auto escapeUp = [&] { source->ReleaseKey(engine::KeyCode::Escape); };
    EXPECT_EQ(pressesWhileHeld(escapeDown, escapeUp), 1);
    EXPECT_EQ(pressesWhileHeld(escapeDown, escapeUp), 1);

    // The pad's back button, and Escape still with a pad connected.
    const int pad = PlugPad();
    EXPECT_EQ(pressesWhileHeld([&] { source->SetControllerButton(pad, kPadBack, true); },
                               [&] { source->SetControllerButton(pad, kPadBack, false); }),
              1);
    EXPECT_EQ(pressesWhileHeld(escapeDown, escapeUp), 1);
}

TEST_F(InputManagerTest, MenuNavigationStepsOncePerDirection) {
    const int pad = PlugPad();
    std::vector<float> steps;
    // Reads exactly once per frame, so each entry in steps stands for one frame and the list can
    // be compared as a whole at the end.
    auto frameAndRead = [&] {
        Frame();
        steps.push_back(input->GetMenuNavigation());
    };
    source->SetControllerButton(pad, ControllerSlots::kPadDown, true);
    frameAndRead();
    frameAndRead();
    source->SetControllerButton(pad, ControllerSlots::kPadDown, false);
    frameAndRead();
    // A stick on its way to the end is one step, not one per frame.
    for (float y : {-0.3f, -0.6f, -1.0f}) {
        // The first reading, -0.3, is already enough to give the step; -0.6 and -1.0 keep the same
        // direction and add nothing.
        source->SetControllerAxis(pad, ControllerSlots::kLeftStickY, y);
        frameAndRead();
    }
    // Left and right together add the left value: the next entry.
    source->SetControllerAxis(pad, ControllerSlots::kLeftStickY, 0);
    // Both buttons go down in the same frame in which the stick returns to 0, so the manager sees
    // no idle frame between the -1 step and this one.
    source->SetControllerButton(pad, ControllerSlots::kPadLeft, true);
    source->SetControllerButton(pad, ControllerSlots::kPadRight, true);
    frameAndRead();
    // By frame: pad down pressed 1, held 0, released 0; stick at -0.3 gives -1, then 0 and 0 on
    // its way to the end; left with right gives 1.
    EXPECT_EQ(steps, (std::vector<float>{1, 0, 0, -1, 0, 0, 1}));
}

TEST_F(InputManagerTest, ConfirmIsAnEdgeOfStartBottomOrTheRemoteCentre) {
    // The cast gives both entries the type int, which the braced list needs to deduce a single
    // element type. No pad is plugged in, so both keys must work without a controller.
    for (int key : {int(engine::KeyCode::Return), InputManager::RemoteCenterKeyCode}) {
        source->PressKey(key);
        Frame();
        EXPECT_TRUE(input->GetMenuConfirm()) << key;
        Frame();
        EXPECT_FALSE(input->GetMenuConfirm()) << key;
        source->ReleaseKey(key);
        Frame();
        EXPECT_FALSE(input->GetMenuConfirm()) << key;
    }
}

TEST_F(InputManagerTest, ButtonWithoutMappingRowReadsZero) {
    PlugPad();
    EXPECT_FLOAT_EQ(input->GetControllerInputValue("no_such_button"), 0.0f);
    // Space gives a full handbrake with the shipped table, as the keyboard test shows. With the
    // table emptied the same key reads 0, so the reading depends on the mapping row, and a missing
    // row is a plain zero rather than a failure.
    input->ButtonMap.clear();
    source->PressKey(engine::KeyCode::Space);
    Frame();
    EXPECT_FLOAT_EQ(input->GetHandbrake(), 0.0f);
}

TEST(InputManagerClassification, ByName) {
    using Type = InputManager::ButtonMapType;
    struct Case {
        const char* name;
        Type type;
        bool triggersFlipped, ds3;
    };
    // Neither flag follows from the type alone. "madcatz gamepad" is Xbox without flipped
    // triggers, and of the three Sony names two are DS3. The names are in lower case, the form in
    // which the manager keeps a connected controller's RefName.
    for (const Case& c : {
             Case{"xbox wireless controller", Type::Xbox, true, false},
             Case{"playstation(r)3 controller", Type::Sony, false, true},
             Case{"sony playstation(r)4 controller", Type::Sony, false, false},
             Case{"motioninjoy virtual game controller", Type::Sony, false, true},
             Case{"nvidia controller v01.03", Type::Xbox, true, false},
             Case{"madcatz gamepad", Type::Xbox, false, false},
             Case{"amazon fire game controller", Type::Amazon, false, false},
             Case{"virtual keyboard", Type::Keyboard, false, false},
             Case{"logitech dual action", Type::Default, false, false},
         }) {
        EXPECT_EQ(InputManager::GetControllerType(c.name), c.type) << c.name;
        EXPECT_EQ(InputManager::AreTriggersFlipped(c.name), c.triggersFlipped) << c.name;
        EXPECT_EQ(InputManager::IsControllerDS3(c.name), c.ds3) << c.name;
    }
}

TEST_F(InputManagerTest, DetectsControllersByPlatformNameAndReadsTheirFamilysColumn) {
    // One row whose every column reads a different key, to see which column is read.
    InputManager::ButtonMapping probe;
    probe.RefName = "probe";
    probe.KeyboardKeyName = {'k'};
    probe.XboxKeyName = {'x'};
    probe.SonyKeyName = {'s'};
    probe.Sony_DS3KeyName = {'3'};
    probe.AmazonKeyName = {'a'};
    probe.DefaultKeyName = {'d'};
    // Replaces the whole shipped table, so no other row can answer for a key pressed here.
    input->ButtonMap = {probe};
    // The key that reads as the probe, pressing one at a time.
    auto column = [&] {
        for (char key : {'k', 'x', 's', '3', 'a', 'd'}) {
            source->PressKey(key);
            Frame();
            // The reading is stored before the key is let go, so that returning early never leaves
            // a key pressed for the next call. If no key reads as the probe, the result is '?',
            // which matches no expected column.
            const bool read = input->GetControllerInputValue("probe") > 0;
            source->ReleaseKey(key);
            if (read) return key;
        }
        return '?';
    };
    Frame();
    EXPECT_EQ(column(), 'k') << "no controller: the keyboard's column";

    struct Case {
        const char* name;
        char column;
    };
    // Sony controllers have two columns: the "(R)3" name reads the DS3 one and the other
    // PlayStation name the plain Sony one. The mixed-case names also show that matching does not
    // depend on the case the platform reports.
    for (const Case& c : {Case{"Xbox Wireless Controller", 'x'}, Case{"PLAYSTATION(R)3 Controller", '3'},
                          Case{"Wireless Controller PLAYSTATION", 's'},
                          Case{"Amazon Fire Game Controller", 'a'}, Case{"Generic USB Joystick", 'd'}}) {
        const int device = PlugPad(c.name);
        ASSERT_TRUE(input->IsControllerAvailable) << c.name;
        EXPECT_EQ(column(), c.column) << c.name;
        // The first named controller is the main one, so a device left plugged in would keep its
        // own column in use and hide the next case's.
        source->UnplugController(device);
        Frame();
        EXPECT_FALSE(input->IsControllerAvailable) << c.name;
    }
    // Stops the test on an empty list, since the next line reads element 0.
    ASSERT_FALSE(input->ConnectedControllers.empty());
    EXPECT_EQ(input->ConnectedControllers[0].RefName, "") << "an unplugged slot keeps an empty name";
}

TEST_F(InputManagerTest, FirstNamedControllerIsTheMainOne) {
    source->PlugController("");
    source->PlugController("PLAYSTATION(R)3 Controller");
    Frame();
    // The unnamed device still takes a slot, so the list has two entries, but it is passed over
    // when the main controller is chosen. RefName is expected in lower case although the source
    // gave it capitals.
    ASSERT_EQ(input->ConnectedControllers.size(), 2u);
    EXPECT_TRUE(input->IsControllerAvailable);
    EXPECT_EQ(input->MainController.RefName, "playstation(r)3 controller");
    EXPECT_EQ(input->MainController.Type, InputManager::ButtonMapType::Sony);
    EXPECT_TRUE(input->MainController.IsDS3);
}

TEST_F(InputManagerTest, SwitchesBetweenTouchAndControllerMode) {
    const int pad = PlugPad();
    EXPECT_FALSE(input->IsControllerActive) << "a connected pad alone does not take over";

    // Triggers, start and select do not count as using the controller.
    source->SetControllerAxis(pad, ControllerSlots::kRightTrigger, 1);
    source->SetControllerButton(pad, 6, true);
    Frames(2);
    EXPECT_FALSE(input->IsControllerActive);

    // A reading while nobody touches the screen does.
    source->SetControllerAxis(pad, ControllerSlots::kLeftStickX, 0.5f);
    Frame();
    EXPECT_TRUE(input->IsControllerActive);

    // Any touch goes back to touch mode, and a touch held keeps it there.
    source->TouchDown(1, {100, 100});
    Frames(2);
    EXPECT_FALSE(input->IsControllerActive);
    source->TouchUp(1);
    // The stick has not moved since before the touch. Controller mode comes back from a reading
    // that is merely held; no new movement is needed.
    Frames(2);
    EXPECT_TRUE(input->IsControllerActive) << "the stick is still held";

    // Unplugging the pad ends controller mode.
    source->UnplugController(pad);
    // The stick was still deflected when the pad went, so the mode must end because the controller
    // is gone and not because its reading fell to zero.
    Frame();
    EXPECT_FALSE(input->IsControllerAvailable);
    EXPECT_FALSE(input->IsControllerActive);
}

TEST_F(InputManagerTest, HelpPopupOnHAndForAKeyboardThatIsAController) {
    engine::GameObject* popupObject = engine::GameObject::Create("popup");
    auto* popup = popupObject->AddComponent<MessagePopupManager>();
    popup->Container = engine::GameObject::Create("container");
    // Hidden from the start, so the popup found open below was opened by the help key.
    popup->Container->SetActive(false);

    source->TapKey(InputManager::KeyboardHelpKeyCode);
    Frame();
    EXPECT_TRUE(popup->IsOpen());
    // The popup has to be closed again here, or the last check would pass on the opening that the
    // key caused. No key is pressed the second time: plugging in the device is enough.
    popup->OnYesClick();
    EXPECT_FALSE(popup->IsOpen());

    source->PlugController("Bluetooth Keyboard");
    Frame();
    EXPECT_TRUE(popup->IsOpen()) << "a keyboard among the controllers";
}

TEST_F(InputManagerTest, OnScreenButtonsHoldTheirSignOnTheirAxis) {
    using Type = VehicleAccelButtonHandler::Type;
    struct Case {
        Type type;
        const char* axis;
        float sign;
    };
    for (const Case& c :
         {Case{Type::Accelerator, "Vertical_TouchInput", 1}, Case{Type::Break, "Vertical_TouchInput", -1},
          Case{Type::RightTurn, "Horizontal_TouchInput", 1},
          Case{Type::LeftTurn, "Horizontal_TouchInput", -1}, Case{Type::LeanBackward, "Lean_TouchInput", 1},
          Case{Type::LeanForward, "Lean_TouchInput", -1}}) {
        // A new button is made for each case while the earlier ones stay in the scene. They were
        // released, so they hold nothing on the axis that the next case may share.
        auto* button = engine::GameObject::Create("button")->AddComponent<VehicleAccelButtonHandler>();
        button->ButtonType = c.type;
        button->OnPress(true);
        EXPECT_FLOAT_EQ(input->GetExtraAxisVal(c.axis), c.sign) << c.axis;
        button->OnPress(false);
        EXPECT_FLOAT_EQ(input->GetExtraAxisVal(c.axis), 0) << c.axis;
    }

    // A turn button hidden while held (tilt took over) lets go of the steering.
    auto* turn = engine::GameObject::Create("turn")->AddComponent<VehicleAccelButtonHandler>();
    turn->ButtonType = Type::RightTurn;
    turn->OnPress(true);
    // OnPress(false) is not called here, so hiding the object must itself write the 0. Otherwise
    // the axis would keep +1 and the vehicle would go on turning right with no button left to
    // release.
    turn->gameObject().SetActive(false);
    EXPECT_FLOAT_EQ(input->GetExtraAxisVal("Horizontal_TouchInput"), 0);
}

}  // namespace
