// The bike's small companions: skid marks, water, the crash trigger's world count, sirens, the
// keyboard boost and the fixed-rotation helper.
#include "BikeRig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/LensFlare.h"
#include "platform/render/Mesh.h"
#include "support/LogCapture.h"
#include "vehicle/CrashCollisionHandler.h"
#include "vehicle/KeepUpright.h"
#include "vehicle/SirenHandler.h"
#include "vehicle/Skidmarks.h"
#include "vehicle/VehicleNitro.h"
#include "vehicle/WaterCollisionHandler.h"
#include "vehicle/WaterDetectionHandler.h"
#include "vehicle/WheelSkidmarks.h"

namespace bike_test {
namespace {

using engine::Vector3;

// Exercises the bike's add-on components by letting a simulated world act on them, then reading
// their fields, the rigidbody and the generated mesh. Most tests lay a street, spawn a bike on it
// and advance frames until a speed or a contact is reached; the ring and siren tests need no bike.
// Components that need their settings at start-up are configured on an inactive object, which is
// activated afterwards. Water and skid mark objects come from the two helpers here, while the
// street, the bike and its controls come from BikeRig.
class BikeWorldTest : public BikeRig {
protected:
    Skidmarks* MakeSkidmarks(int maxMarks = 1024) {
        auto* object = engine::GameObject::Create("Skidmarks");
        // Inactive while the component is added, so MaxMarks is already set when the component
        // goes live; the ring test depends on its size of 4.
        object->SetActive(false);
        auto* marks = object->AddComponent<Skidmarks>();
        marks->MaxMarks = maxMarks;
        object->SetActive(true);
        return marks;
    }
    engine::GameObject* WaterVolume(Vector3 centre) {
        auto* water = engine::GameObject::Create("Water");
        water->tag = "Water";
        water->SetLayer(engine::Layers::NameToLayer("Water"));
        water->transform().SetPosition(centre);
        auto* box = water->AddComponent<engine::BoxCollider>();
        // Reaches 10 to each side of the centre and 1.5 above and below it. As a trigger it
        // reports contact without blocking the bike.
        box->SetSize({20, 3, 20});
        box->SetIsTrigger(true);
        return water;
    }
};

TEST_F(BikeWorldTest, SkidMarksChainIntoQuadsAndBreakWhenThePreviousMarkLeftTheRing) {
    Skidmarks& marks = *MakeSkidmarks(4);
    const Vector3 up = Vector3::up;
    // An index of -1 means there is no previous mark, so this one starts a chain.
    int last = marks.AddSkidMark({0, 0, 0}, up, 0.5f, 0.3f, -1);
    EXPECT_EQ(marks.Mark(last)->LastIndex, -1);
    last = marks.AddSkidMark({0, 0, 1}, up, 2.0f, 0.3f, last);
    const Skidmarks::MarkSection& second = *marks.Mark(last);
    EXPECT_FLOAT_EQ(second.Intensity, 1) << "intensity is capped at 1";
    EXPECT_NEAR(second.Pos.y, marks.GroundOffset, 1e-6f) << "lifted off the ground";
    EXPECT_NEAR(Vector3::Distance(second.Posl, second.Posr), 0.3f, 1e-5f);
    // Mark 0 had no predecessor, and so no direction to spread its width across, when it was laid.
    // Its edges can only be checked once the second mark has given the chain a direction.
    EXPECT_NEAR(Vector3::Distance(marks.Mark(0)->Posl, marks.Mark(0)->Posr), 0.3f, 1e-5f)
        << "the chain's first mark takes its edges from the same direction";

    // The point is 0.05 from the mark at z = 1. Getting the old index back lets the caller go on
    // chaining from the mark that exists.
    EXPECT_EQ(marks.AddSkidMark({0, 0, 1.05f}, up, 0.5f, 0.3f, last), last)
        << "closer than MinDistance: not added";
    last = marks.AddSkidMark({0, 0, 2}, up, 0.5f, 0.3f, last);
    // No frame runs in this test, so the mesh is rebuilt by hand before it is read.
    marks.RebuildIfChanged();
    // Three chained marks span two quads, each with 4 vertices and two triangles, or 6 indices.
    EXPECT_EQ(marks.mesh().vertexCount(), 2 * 4);
    EXPECT_EQ(marks.mesh().GetTriangles().size(), 2u * 6u);

    // An emitter whose previous mark was pushed out of the ring starts a new chain.
    for (int i = 0; i < 4; ++i) marks.AddSkidMark({10.0f + i, 0, 0}, up, 0.5f, 0.3f, -1);
    // The ring holds 4 and four newer marks have gone in, so the mark that last refers to has been
    // overwritten. Linking to it would draw a quad across to an unrelated place.
    const int restarted = marks.AddSkidMark({0, 0, 3}, up, 0.5f, 0.3f, last);
    EXPECT_EQ(marks.Mark(restarted)->LastIndex, -1);
    marks.RebuildIfChanged();
    EXPECT_EQ(marks.mesh().vertexCount(), 0) << "no quad stretches back to a mark that is gone";
}

TEST_F(BikeWorldTest, ASlidingRearWheelLaysSkidMarksAndAMissingRendererIsReported) {
    {
        LogCapture log;
        // The street outlives this block; only the bike is destroyed and spawned again.
        Street();
        SpawnBike();
        Frame();
        EXPECT_TRUE(log.Saw("No skidmarks object found. Skidmarks will not be drawn"));
        engine::Destroy(&bike->gameObject());
        Frame();
    }
    // Made before the second bike is spawned, so the bike has a renderer to find this time.
    Skidmarks& marks = *MakeSkidmarks();
    SpawnBike();
    Drive(1);
    while (Speed() < 45) Frame();
    Drive(-1, 1);  // braking hard into a full-lock turn: the rear steps out
    int chained = 0;
    for (float t = 0; t < 1.5f; t += kFrame) {
        Frame();
        // Wheel 1 is the rear one. Its lastSkidmark is negative while no chain is running, so this
        // counts the frames in which it was laying marks.
        chained += bike->wheels()[1].SelfWheelSkidmarks->lastSkidmark >= 0 ? 1 : 0;
    }
    EXPECT_GT(marks.markCount(), 3);
    EXPECT_GT(chained, 3);
    EXPECT_GT(marks.mesh().vertexCount(), 0);
}

TEST_F(BikeWorldTest, WaterSlowsTheBikeAtOnceAndFloodsTheEngine) {
    Street();
    SpawnBike();
    Drive(1);
    while (Speed() < 40) Frame();
    // The volume reaches 10 from its centre, so centring it 8 ahead already covers the bike's
    // position. The loop below only waits for the contact to be reported.
    WaterVolume(bike->transform().position() + bike->transform().forward() * 8);
    auto* water = bike->GetComponent<WaterCollisionHandler>();
    while (!water->IsTouchingWater) Frame();
    EXPECT_LE(Body().velocity().magnitude(), WaterCollisionHandler::MaxWaterSpeed + 0.5f);
    Simulate(0.25f);
    // Half full after a quarter of a second, which is a fill rate of about 2 per second.
    EXPECT_NEAR(water->EngineHydroLockPercent, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(Body().drag(), 2);
    EXPECT_FLOAT_EQ(Body().angularDrag(), 1.5f);
    // At about half full the lock has not yet triggered.
    EXPECT_FALSE(water->HasScriptTriggered);

    // Called directly, with the bike still inside the volume, to check the exit handling by
    // itself.
    water->OnWaterCollisionExit();
    EXPECT_EQ(water->EngineHydroLockPercent, 0);
    EXPECT_EQ(Body().drag(), 0);
}

TEST_F(BikeWorldTest, OnlyWorldGeometryCountsAsTouchingAndWaterIsDetected) {
    Street();
    SpawnBike();
    // Lets the bike settle on its wheels before the contacts are counted.
    Simulate(0.5f);
    auto* trigger = bike->GetComponent<CrashCollisionHandler>();
    EXPECT_EQ(trigger->TotalWorldCollisions, 0) << "riding on the wheels, the body is clear of the road";
    Wall(bike->transform().position() + Vector3{0, 0.5f, 0}, {4, 1, 4});  // the body sits in a block
    Simulate(0.1f);
    EXPECT_GE(trigger->TotalWorldCollisions, 1);
    EXPECT_TRUE(bike->BikeTouchingGround);

    auto* detector = engine::GameObject::Create("Detector");
    // Well away from the bike and the block, so the detector meets just the volume created for it.
    detector->transform().SetPosition({100, 0, 100});
    auto* sphere = detector->AddComponent<engine::SphereCollider>();
    sphere->SetIsTrigger(true);
    auto* inWater = detector->AddComponent<WaterDetectionHandler>();
    WaterVolume({100, 0, 100});
    Simulate(0.1f);
    EXPECT_TRUE(inWater->IsInWater);
    // No physics step runs between the reset and the check, so the flag is cleared even though the
    // detector is still in the water.
    inWater->ResetState();
    EXPECT_FALSE(inWater->IsInWater);
}

TEST_F(BikeWorldTest, SirenLightsFlashOnTheirOwnCyclesAndResumeWhereTheyStopped) {
    auto* car = engine::GameObject::Create("Police");
    // The timing lists must be filled before activation, because the counters are expected to
    // exist right after it, one per light.
    car->SetActive(false);
    auto* siren = car->AddComponent<SirenHandler>();
    auto* light = engine::GameObject::Create("Light", &car->transform())->AddComponent<engine::LensFlare>();
    siren->SirenLights = {light};
    // The three lists run parallel to SirenLights: entry 0 of each belongs to light 0. Lit from 0
    // to 0.2 and then dark for 0.3 gives the 0.5 s cycle.
    siren->SirenTimingsStart = {0};
    siren->SirenTimingsEnd = {0.2f};
    siren->SirenTimingsWait = {0.3f};
    car->SetActive(true);
    ASSERT_EQ(siren->SirenCounters.size(), 1u);
    siren->SetSirenState(true);

    // Lit for the first 0.2 s of every 0.5 s cycle; the cycle restarts on the first frame at or after 0.5 s.
    constexpr float dt = 0.05f;
    // 30 frames of 0.05 s cover 1.5 s, about three cycles, so the restart is tested as well.
    for (int frame = 0; frame < 30; ++frame) {
        Frame(dt);
        const float counter = siren->SirenCounters[0];
        // The margin keeps a counter built from four steps of 0.05 on the lit side of the 0.2 edge
        // despite rounding.
        EXPECT_EQ(light->enabled(), counter <= 0.2f + 1e-4f) << "frame " << frame << " counter " << counter;
    }
    while (siren->SirenCounters[0] < 0.05f || siren->SirenCounters[0] > 0.3f) Frame(dt);
    // The loop above leaves the counter between 0.05 and 0.3. One more step gives at most 0.35,
    // short of the restart at 0.5, so plain addition predicts the resumed value.
    const float stoppedAt = siren->SirenCounters[0];
    siren->SetSirenState(false);
    EXPECT_FALSE(light->enabled()) << "off darkens at once";
    Frame(dt);
    EXPECT_FLOAT_EQ(siren->SirenCounters[0], stoppedAt);
    siren->SetSirenState(true);
    Frame(dt);
    EXPECT_NEAR(siren->SirenCounters[0], stoppedAt + dt, 1e-5f) << "resumes from its own counter";
}

TEST_F(BikeWorldTest, KeyboardBoostAndFixedRotation) {
    Street();
    SpawnBike();
    Simulate(0.5f);
    auto* boost = bike->gameObject().AddComponent<VehicleNitro>();
    boost->mode = VehicleNitro::Mode::Impulse;
    keys->PressKey('n');
    Frame();
    // The bike was standing without throttle, so its forward speed after one frame is the push
    // itself.
    EXPECT_NEAR(Vector3::Dot(Body().velocity(), bike->transform().forward()), boost->value, 1)
        << "one push per press";
    Simulate(0.2f);
    const float after = Body().velocity().magnitude();
    keys->ReleaseKey('n');
    Frame();
    // Letting go of the key must not push a second time; the 0.5 leaves room for ordinary changes
    // in speed.
    EXPECT_LT(Body().velocity().magnitude(), after + 0.5f);

    // A child of the main body would normally turn with it, so the hard turn below shows whether
    // the helper holds the marker's world rotation.
    auto* marker = engine::GameObject::Create("Marker", config->mainBodyTransform.get());
    auto* upright = marker->AddComponent<KeepUpright>();
    Drive(1, 1);
    Simulate(1);
    EXPECT_LT(engine::Quaternion::Angle(marker->transform().rotation(), upright->WantedRot), 0.01f);
}

}  // namespace
}  // namespace bike_test
