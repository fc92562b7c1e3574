// The on-screen joystick: the circle, the stalled mode, drags, and a joystick without travel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/InputTestRig.h"
#include "core/Joystick_Fenra.h"
#include "platform/engine/Log.h"
#include "platform/widgets/Sprite.h"
#include "support/LogCapture.h"

using engine::Vector2;

namespace {

class JoystickTest : public input_test::InputRig {
protected:
    // Everything is wired up inside the batch, which ends on return, so the joystick wakes with
    // its knob, sprite and MoveDistance already set. The fixture's knob is replaced on each call
    // and belongs to the latest joystick.
    Joystick_Fenra* MakeJoystick(float moveDistance) {
        engine::Runtime::AwakeBatch batch;  // the scene's values are in place before it wakes
        engine::GameObject* area = engine::GameObject::Create("joystick");
        knob = engine::GameObject::Create("knob", &area->transform());
        knob->AddComponent<engine::Sprite>();
        Joystick_Fenra* joystick = area->AddComponent<Joystick_Fenra>();
        joystick->JoystickObject = knob;
        joystick->MoveDistance = moveDistance;
        return joystick;
    }
    Vector2 Knob() const {
        const auto local = knob->transform().localPosition();
        return {local.x, local.y};
    }
    // The joystick writes "Horizontal" and "Vertical", not the "_TouchInput" axes that the
    // on-screen buttons use.
    Vector2 Axes() const {
        return {input->GetExtraAxisVal("Horizontal"), input->GetExtraAxisVal("Vertical")};
    }

    engine::GameObject* knob = nullptr;
};

void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(JoystickTest, KnobStaysInItsCircleAndWritesItsShare) {
    Joystick_Fenra* joystick = MakeJoystick(100);
    ASSERT_TRUE(joystick->JoystickSprite) << "found on the knob";
    // With false the position is a distance. {300, 400} is 500 long, so it is scaled by 100 / 500
    // to {60, 80}, keeping its direction, and the share written is {0.6, 0.8}.
    joystick->SetPosition({300, 400}, false);
    ExpectNear(Knob(), {60, 80});
    ExpectNear(joystick->PercentMovement, {0.6f, 0.8f});
    ExpectNear(Axes(), {0.6f, 0.8f});

    // With true the position is a share of MoveDistance: 0.5 * 100 = 50 and -0.25 * 100 = -25.
    joystick->SetPosition({0.5f, -0.25f}, true);
    ExpectNear(Knob(), {50, -25});

    joystick->isStalled = true;
    // This lies inside the circle and would otherwise move the knob to {0, -80}; stalled, it goes
    // to the centre instead.
    joystick->SetPosition({0, -80}, false);
    ExpectNear(Knob(), {0, 0});
    ExpectNear(Axes(), {0, 0});
}

TEST_F(JoystickTest, DragsAddUpAndLettingGoCentres) {
    Joystick_Fenra* joystick = MakeJoystick(100);
    joystick->OnDrag({30, 0});
    joystick->OnDrag({40, 0});
    ExpectNear(Knob(), {70, 0});
    joystick->OnDrag({100, 0});
    ExpectNear(Knob(), {100, 0});
    // The drags add up to 30 + 40 + 100 = 170 while the knob stops at 100. Taking 100 off the kept
    // 170 gives 70; taking it off the knob's position would give 0.
    joystick->OnDrag({-100, 0});
    // The finger's offset is kept beyond the edge.
    ExpectNear(Knob(), {70, 0});
    joystick->OnDragEnd();
    ExpectNear(Knob(), {0, 0});
    ExpectNear(joystick->CurPos, {0, 0});

    joystick->ToggleJoystickControl(false);
    EXPECT_FALSE(joystick->JoystickSprite->enabled());
    joystick->OnDrag({50, 0});  // a disabled joystick ignores drags
    ExpectNear(Knob(), {0, 0});
}

TEST_F(JoystickTest, NoTravelIsRefusedAndReadsCentred) {
    // Capturing starts before the joystick is made because the refusal is logged as it wakes.
    LogCapture log;
    Joystick_Fenra* joystick = MakeJoystick(0);
    EXPECT_TRUE(log.Saw("MoveDistance must be above 0"));
    joystick->SetPosition({1, 1}, true);
    joystick->OnDrag({20, 20});
    ExpectNear(Knob(), {0, 0});
    ExpectNear(joystick->PercentMovement, {0, 0});
    const Vector2 axes = Axes();
    // A share is a distance divided by MoveDistance, so with a travel of 0 the axes could end up
    // as NaN and pass that on to the steering.
    EXPECT_FALSE(std::isnan(axes.x) || std::isnan(axes.y));
    ExpectNear(axes, {0, 0});
}

TEST_F(JoystickTest, SecondJoystickWarnsAndGoes) {
    LogCapture log;
    Joystick_Fenra* first = MakeJoystick(100);
    // A handle instead of a plain pointer, because the second joystick is gone after the frame and
    // the handle then tests as false.
    engine::Handle<Joystick_Fenra> second(MakeJoystick(100));
    EXPECT_EQ(Joystick_Fenra::Instance, first);
    EXPECT_TRUE(log.Saw("a second joystick"));
    Frame();
    EXPECT_FALSE(second);
}

}  // namespace
