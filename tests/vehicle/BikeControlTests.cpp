// The bike's controller on a flat street: gearbox, reverse, power slide, nitro, rev limiter, the
// attitude crash test, mid-air pitch, silence while paused, the world wrap and how it rides.
#include <vector>

#include "BikeRig.h"
#include "vehicle/Skidmarks.h"
#include "vehicle/WheelSkidmarks.h"

namespace bike_test {
namespace {

using engine::Quaternion;
using engine::Vector3;

class BikeControlTest : public BikeRig {
protected:
    // Full throttle until the bike is at least this fast (at most `maxSeconds`).
    void AccelerateTo(float mph, float maxSeconds = 30) {
        Drive(1);
        for (float t = 0; t < maxSeconds && Speed() < mph; t += kFrame) Frame();
        ASSERT_GE(Speed(), mph);
    }
};

TEST_F(BikeControlTest, FixDegreesMapsIntoTheHalfOpenRange) {
    struct Case {
        float in, out;
    };
    for (const Case c :
         {Case{0, 0}, {180, 180}, {181, -179}, {360, 0}, {-90, -90}, {-180, 180}, {725, 5}, {-725, -5}})
        EXPECT_FLOAT_EQ(BikeControl::FixDegrees(c.in), c.out) << c.in;
}

TEST_F(BikeControlTest, AutomaticGearboxFromStandstill) {
    Street();
    SpawnBike();
    Simulate(0.5f);
    EXPECT_EQ(bike->CurrentGear, 0);  // automatic bikes wait in reverse
    EXPECT_FALSE(bike->NeutralGear);

    Drive(1);
    Frame();
    EXPECT_EQ(bike->CurrentGear, 1) << "throttle below 5 mph engages first at once";

    // Up-shifts happen above the shift RPM, over 10 mph, at least a second apart; never down while
    // accelerating from first.
    std::vector<float> upShifts;
    int gear = 1;
    for (float t = 0; t < 15; t += kFrame) {
        Frame();
        if (bike->CurrentGear > gear) {
            upShifts.push_back(t);
            EXPECT_GT(Speed(), 10);
        }
        EXPECT_GE(bike->CurrentGear, gear - (gear >= 2 ? 1 : 0));
        EXPECT_LE(bike->MotorRPM, BikeControl::MaxRPM) << "the rev limiter holds";
        gear = bike->CurrentGear;
    }
    ASSERT_GE(upShifts.size(), 3u);
    for (size_t i = 1; i < upShifts.size(); ++i) EXPECT_GE(upShifts[i] - upShifts[i - 1], 1.0f - 1e-3f);
    EXPECT_EQ(bike->CurrentGear, 4);
}

TEST_F(BikeControlTest, RevLimiterSnapsBackTo5200) {
    Street();
    SpawnBike();
    Simulate(0.5f);
    Drive(1);
    bool snapped = false;
    for (float t = 0; t < 3; t += kFrame) {
        Frame();
        EXPECT_LE(bike->MotorRPM, BikeControl::MaxRPM);
        snapped |= bike->MotorRPM == BikeControl::LimiterRPM;
    }
    EXPECT_TRUE(snapped) << "first gear spins the engine into the limiter";
}

TEST_F(BikeControlTest, BrakeAtStandstillReversesUpToTheReverseLimit) {
    Street();
    SpawnBike();
    Simulate(0.5f);
    Drive(1);
    Simulate(0.2f);  // into first
    Drive(0);
    Simulate(1);
    Drive(-1);
    Simulate(1.5f);
    EXPECT_EQ(bike->CurrentGear, 0) << "holding the brake at standstill in first selects reverse";
    EXPECT_TRUE(bike->Backwards);
    Simulate(6);
    const float backwards = -Vector3::Dot(Body().velocity(), bike->transform().forward()) * 2.23694f;
    EXPECT_GT(backwards, bike->BikeSettings.LimitBackwardSpeed * 0.9f) << "the brake drives it backwards";
    EXPECT_LT(backwards, 50);
}

TEST_F(BikeControlTest, BrakingIntoATurnAtSpeed) {
    struct Case {
        float brake;
        bool braking;
        bool gripFalls;
    };
    // Exactly -1 is throttle plus handbrake (the power slide); a partial brake keeps accelerating.
    for (const Case c : {Case{-1, true, true}, Case{-0.6f, false, false}}) {
        SCOPED_TRACE(c.brake);
        Street();
        SpawnBike();
        AccelerateTo(45);
        Drive(c.brake, 1);
        Simulate(0.5f);
        EXPECT_FLOAT_EQ(bike->acceleration(), 1);
        EXPECT_EQ(bike->Braking, c.braking);
        if (c.gripFalls) {
            EXPECT_GT(bike->slip(), 2.5f) << "the rear grip falls towards a third";
        } else {
            EXPECT_NEAR(bike->slip(), 1, 1e-3f);
        }
        engine::Destroy(&bike->gameObject());
        Frame();
    }
}

TEST_F(BikeControlTest, NitroEngagesByItselfAbove130AndRechargesAfter) {
    Street();
    SpawnBike();
    AccelerateTo(125);
    EXPECT_FALSE(bike->UsingNitro) << "below 130 it needs the nitro input";
    const float reserve = bike->PowerShift;
    ASSERT_GT(reserve, 20);
    AccelerateTo(131);
    Simulate(0.5f);
    EXPECT_TRUE(bike->UsingNitro);
    EXPECT_GT(bike->CurrentGear, 1);
    EXPECT_LT(bike->PowerShift, reserve);
    EXPECT_FLOAT_EQ(bike->CurTorque, bike->BikeSettings.ShiftPower);
    EXPECT_GT(bike->BikeSounds.Nitro->volume, 0.5f);

    Drive(-1);  // below 130 again the boost stops and the reserve refills
    while (Speed() > 100) Frame();
    Drive(0);
    const float drained = bike->PowerShift;
    Simulate(1);
    EXPECT_FALSE(bike->UsingNitro);
    EXPECT_GT(bike->PowerShift, drained);
    EXPECT_FLOAT_EQ(bike->CurTorque, bike->BikeSettings.BikePower);
}

// The crash test reads the attitude as the engine reports it in 0..360; the roll window ends at 275.
TEST_F(BikeControlTest, AttitudeCrashWindow) {
    struct Case {
        float pitch, roll;
        bool crashes;
    };
    Street();
    SpawnBike();
    Simulate(1);
    for (const Case c : {Case{0, 0, false},
                         {79, 0, false},
                         {80, 0, true},
                         {85, 0, true},
                         {90, 0, true},
                         {0, 85, false},
                         {0, 90, true},
                         {0, 180, true},
                         {0, 275, true},
                         {0, 276, false},
                         {0, 300, false}}) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " roll " << c.roll);
        bike->transform().SetRotation(Quaternion::Euler(c.pitch, 0, c.roll));
        bike->Grounded = true;
        UpdateOnly();
        EXPECT_EQ(bike->Crashed, c.crashes);
        Rider().Respawn();
        bike->transform().SetRotation(Quaternion::identity);
    }
}

TEST_F(BikeControlTest, AirPitchGrowsWithTimeOffTheGroundAfterTheWheelieDrains) {
    // A short street ending in a void: ride off it in a wheelie with the lean held back.
    auto* street = Street();
    street->GetComponent<engine::BoxCollider>()->SetSize({40, 2, 80});
    SpawnBike();
    AccelerateTo(30);
    Drive(1, 0, 1);
    Simulate(1);
    ASSERT_GT(bike->wheelie(), 10);
    while (bike->Grounded || bike->BikeTouchingGround) Frame();
    // The wheelie drains first, at 78 degrees a second, with no air pitch.
    const float before = bike->wheelie();
    Frame();
    EXPECT_NEAR(before - bike->wheelie(), 2 * 30 * 1.3f * kFrame, 1e-3f);
    EXPECT_EQ(bike->bikeTiltControl(), 0);
    while (bike->wheelie() > 0) Frame();
    Simulate(7);
    ASSERT_GT(bike->timeOffGround(), 6);
    EXPECT_NEAR(bike->bikeTiltControl(), 300 * kFrame, 1e-3f) << "capped at 300 x dt after 6 s in the air";
}

TEST_F(BikeControlTest, EngineNitroAndWheelSoundsAreSilentWhilePaused) {
    Street();
    SpawnBike();
    AccelerateTo(40);
    Drive(-1, 1);  // a power slide: wheel particles and their sound
    Simulate(0.5f);
    game->IsPaused = true;
    Simulate(0.2f);
    const BikeControl::BikeSound& sounds = bike->BikeSounds;
    for (const auto* source :
         {sounds.IdleEngine.get(), sounds.LowEngine.get(), sounds.HighEngine.get(), sounds.Nitro.get()})
        EXPECT_EQ(source->volume, 0);
    ASSERT_NE(bike->wheelParticle(1), nullptr);
    EXPECT_EQ(bike->wheelParticle(1)->GetComponent<engine::AudioSource>()->volume, 0);
    game->IsPaused = false;
    Simulate(0.5f);
    EXPECT_GT(sounds.IdleEngine->volume + sounds.LowEngine->volume + sounds.HighEngine->volume, 0.5f);
}

TEST_F(BikeControlTest, FullThrottleStaysUprightAndTurnsLeanIntoTheCorner) {
    Street();
    SpawnBike();
    Drive(1);
    Simulate(20);
    EXPECT_GT(Speed(), 60);
    EXPECT_GT(Uprightness(), 0.99f);
    EXPECT_FALSE(bike->Crashed);

    const float heading = bike->transform().eulerAngles().y;
    Drive(0.5f, 1);
    Simulate(2);
    EXPECT_GT(engine::Mathf::DeltaAngle(heading, bike->transform().eulerAngles().y), 15) << "it turns right";
    EXPECT_LT(BikeControl::FixDegrees(bike->transform().eulerAngles().z), -2)
        << "leaning right, into the turn";
    EXPECT_GT(Uprightness(), 0.97f);
    EXPECT_FALSE(bike->Crashed);
}

// Standing still, the bike's body falls asleep (its steps cost next to nothing); the throttle
// wakes it and it rides off at once.
TEST_F(BikeControlTest, StandingStillTheBikeSleepsAndTheThrottleRidesOffAtOnce) {
    Street();
    SpawnBike();
    Simulate(4);
    ASSERT_TRUE(Body().IsSleeping());
    const Vector3 standing = Body().position();
    Simulate(1);
    EXPECT_TRUE(Body().IsSleeping());
    EXPECT_EQ((Body().position() - standing).sqrMagnitude(), 0);
    EXPECT_GT(Uprightness(), 0.99f);

    Drive(1);
    Frame();
    Frame();
    EXPECT_FALSE(Body().IsSleeping()) << "the first step with the throttle open wakes it";
    Simulate(1);
    EXPECT_GT(Speed(), 5);
    EXPECT_GT(Uprightness(), 0.99f);
}

TEST_F(BikeControlTest, WheelieLiftsTheFront) {
    Street();
    SpawnBike();
    AccelerateTo(30);
    const float frontHeight = bike->wheels()[0].Wheel->position().y;
    Drive(1, 0, 1);
    Simulate(3);
    EXPECT_FLOAT_EQ(bike->wheelie(), bike->BikeSettings.MaxWheelie);
    EXPECT_GT(bike->wheels()[0].Wheel->position().y, frontHeight + 0.4f);
    Drive(1);
    Simulate(2);
    EXPECT_EQ(bike->wheelie(), 0) << "on the ground it comes down again";
}

TEST_F(BikeControlTest, RidingOffTheMapEdgeWrapsWithoutACrashOrAJumpInSpeed) {
    game->mapSize = 2000;
    Street();
    SpawnBike({0, 0.05f, 900});
    auto* marks = engine::GameObject::Create("Skidmarks")->AddComponent<Skidmarks>();
    (void)marks;
    AccelerateTo(60);
    float lastSpeed = Speed();
    bool wrapped = false;
    for (float t = 0; t < 5 && !wrapped; t += kFrame) {
        Frame();
        wrapped = bike->transform().position().z < 0;
        EXPECT_NEAR(Speed(), lastSpeed, 2);
        lastSpeed = Speed();
    }
    ASSERT_TRUE(wrapped);
    EXPECT_NEAR(bike->transform().position().z, -1000, 50);
    Simulate(0.5f);
    EXPECT_FALSE(bike->Crashed);
    EXPECT_GT(Speed(), 55);
    EXPECT_EQ(bike->wheels()[1].SelfWheelSkidmarks->lastSkidmark, -1) << "the chain broke at the wrap";
}

TEST_F(BikeControlTest, HittingAWallPlaysTheCollisionSoundAndCrashes) {
    Street();
    SpawnBike();
    Wall(bike->transform().position() + Vector3{0, 2, 60}, {30, 4, 1});
    Drive(1);
    bool crashed = false;
    for (float t = 0; t < 10 && !crashed; t += kFrame) {
        Frame();
        crashed = bike->Crashed;
    }
    ASSERT_TRUE(crashed);
    EXPECT_TRUE(bike->BikeSounds.LowCrash->isPlaying());
    EXPECT_TRUE(game->isCrashed);
}

}  // namespace
}  // namespace bike_test
