// The bike, wheel and rider models built from the shipped catalogues: every part the physics, the
// rider's animation and the camera rely on is there and where it belongs, the meshes face outwards,
// and the workshop's previews exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "platform/anim/Animator.h"
#include "platform/engine/Runtime.h"
#include "platform/widgets/SpriteAtlas.h"
#include "support/LogCapture.h"
#include "support/TempPath.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/ModelMeshBuilder.h"
#include "vehicle/RiderConfig.h"
#include "vehicle/VehicleManager.h"

namespace vehicle_test {
namespace {

using engine::Transform;
using engine::Vector3;

// Builds the shipped bikes and riders straight from their catalogues, without the main scene, and
// checks the hierarchy, places and sizes that riding code depends on. SetUp loads the definitions
// into a VehicleManager, the factories turn each definition into a model, and the tests compare
// the two. Models are built at the origin and destroyed before the next, so world positions can be
// held directly against catalogue values. One test loads a spoilt catalogue over the good one, and
// a last one checks the mesh builder alone, with no manager.
class VehicleModels : public ::testing::Test {
protected:
    void SetUp() override {
        manager = engine::GameObject::Create("VehicleManager")->AddComponent<VehicleManager>();
        ASSERT_TRUE(manager->LoadCatalogue(DRIVORA_CONTENT_DIR));
    }
    // A strict descendant: a missing transform fails, and so does the parent itself, which
    // IsChildOf would accept. A part that was left pointing at its own root is therefore caught.
    static bool Under(const Transform* child, const Transform* parent) {
        return child && parent && child->IsChildOf(*parent) && child != parent;
    }

    // A member and not a local of SetUp, so the runtime exists before the first object is created
    // and outlives the test's body.
    engine::Runtime runtime;
    VehicleManager* manager = nullptr;
};

TEST_F(VehicleModels, EveryBikeHasThePartsItsPhysicsRiderAndCameraUse) {
    for (const BikeDefinition& definition : manager->bikes) {
        SCOPED_TRACE(definition.bikeName);
        BikeConfig& bike = BikeModelFactory::Instantiate(definition);
        const Transform* root = &bike.transform();
        EXPECT_EQ(bike.bikeName, definition.bikeName) << "the config carries the catalogue's facts";
        EXPECT_EQ(bike.bikeContainer.get(), &bike.gameObject());
        EXPECT_TRUE(Under(bike.mainBodyTransform.get(), root));
        // The forks, the front axle and the grips steer; the front wheel rides on the front axle.
        EXPECT_TRUE(Under(bike.steerTransform.get(), bike.mainBodyTransform.get()));
        EXPECT_TRUE(Under(bike.wheelAxleFront.get(), bike.steerTransform.get()));
        // Together with the two checks above this fixes the whole chain from body to steering,
        // front axle and wheel. A link hung elsewhere would leave the wheel behind when the bars
        // turn.
        EXPECT_TRUE(Under(bike.frontWheelSpawnTransform.get(), bike.wheelAxleFront.get()));
        EXPECT_TRUE(Under(bike.bikeAnimationSettings.IKPoints.RightHand.get(), bike.steerTransform.get()));
        EXPECT_TRUE(Under(bike.bikeAnimationSettings.IKPoints.LeftHand.get(), bike.steerTransform.get()));
        EXPECT_TRUE(Under(bike.wheelAxleBack.get(), root));
        EXPECT_TRUE(Under(bike.rearWheelSpawnTransform.get(), bike.wheelAxleBack.get()));
        for (const Transform* point :
             {bike.riderSpawnTransform.get(), bike.camera1stPersonTransform.get(),
              bike.camera3rdPersonTransform.get(), bike.bikeAnimationSettings.IKPoints.RightFoot.get(),
              bike.bikeAnimationSettings.IKPoints.LeftFoot.get(),
              bike.bikeAnimationSettings.eventPoint.get()})
            EXPECT_TRUE(Under(point, root));
        // Placed where the catalogue says, whatever their parents.
        EXPECT_LT(Vector3::Distance(bike.frontWheelSpawnTransform->position(),
                                    definition.model.frontWheelSpawn.position),
                  1e-4f);
        // The grip hangs under the steering part, so this world position comes out right only if
        // the parent's own offset is taken off when the grip is placed.
        EXPECT_LT(Vector3::Distance(bike.bikeAnimationSettings.IKPoints.LeftHand->position(),
                                    definition.model.leftHand.position),
                  1e-4f);
        // A wheel's centre as high as its radius puts the bottom of the tyre at height zero, to
        // within 0.03.
        EXPECT_NEAR(bike.rearWheelSpawnTransform->position().y, definition.wheelRadius, 0.03f)
            << "the tyres stand on the ground";
        ASSERT_TRUE(bike.nitroParticleL && bike.nitroParticleR);
        EXPECT_EQ(bike.nitroParticleL->emission.rateOverTime, 0) << "no flame until the boost opens it";
        EXPECT_LT(bike.nitroParticleL->transform().position().z,
                  definition.model.wheelAxleBack.position.z + 0.2f)
            << "the flames leave the exhaust at the back";
        ASSERT_FALSE(bike.bikeRecolorData.empty());
        for (const BikeRecolorData& recolor : bike.bikeRecolorData) {
            ASSERT_TRUE(recolor.renderer);
            // A slot is an index into the renderer's materials, and one past the end would break
            // repainting, so it must stay below their count.
            for (int slot : recolor.materialSlots)
                EXPECT_LT(slot, static_cast<int>(recolor.renderer->sharedMaterials().size()));
        }
        // The first recolour entry is the painted body. Its world bounds can be read as heights
        // above the ground because the model stands at the origin.
        const engine::Bounds body = bike.bikeRecolorData[0].renderer->bounds();
        EXPECT_GT(body.min().y, 0.02f) << "nothing of the body goes through the ground";
        EXPECT_LT(body.max().y, 1.7f);
        // Removed at once, so that models do not pile up over the loop.
        runtime.DestroyImmediate(&bike.gameObject());
    }
}

TEST_F(VehicleModels, EachBikeOfTheCatalogueLooksItsOwn) {
    // Told apart at a glance: no two bikes share both their style and their paint.
    std::set<std::tuple<int, float, float, float>> looks;
    for (const BikeDefinition& bike : manager->bikes) {
        // at() also guards the catalogue: a default paint id outside the list throws here instead
        // of reading past it.
        const engine::Color paint = manager->paintUpgrades.at(size_t(bike.defaultPaintId)).paintColor;
        // insert reports false when the same style and colour are already in the set. Two bikes
        // may share a style or a paint, just not both.
        EXPECT_TRUE(looks.insert({int(bike.model.style), paint.r, paint.g, paint.b}).second) << bike.bikeName;
    }
}

TEST_F(VehicleModels, RidersHaveTheSkeletonTheAnimatorAndRagdollDrive) {
    for (const RiderDefinition& definition : manager->riders) {
        SCOPED_TRACE(definition.riderName);
        RiderConfig& rider = RiderModelFactory::Instantiate(definition);
        // The animator is looked for on the rig's object, which is the part that is moved to the
        // seat, and not on the rider's root.
        const engine::Animator* animator =
            rider.riderTransform->gameObject().GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(animator->controller(), nullptr);
        for (int i = 0; i < engine::HumanBoneCount; ++i) {
            const auto bone = static_cast<engine::HumanBone>(i);
            ASSERT_NE(rider.bone(bone), nullptr) << engine::HumanBoneName(bone);
            // The animator and the config find their bones separately, so they have to agree on
            // the very same transform; otherwise animation and ragdoll would move different parts.
            EXPECT_EQ(animator->GetBoneTransform(bone), rider.bone(bone)) << "bound by name";
            EXPECT_TRUE(Under(rider.bone(bone), rider.riderTransform.get()));
        }
        EXPECT_EQ(rider.riderPelvisTransform.get(), rider.bone(engine::HumanBone::Hips));
        // Standing: the hips at leg height over the root and the soles on its origin; on a bike the rig
        // goes to the seat, and the hips with it.
        const RiderModelFactory::Segments& s = definition.model.segments;
        // The leg is added up from the ground: foot, shin and thigh heights give the hips, with
        // 0.03 of play. The foot bone below has no such play, as it stands at the foot's height
        // alone.
        EXPECT_NEAR(rider.bone(engine::HumanBone::Hips)->position().y, s.foot.y + s.shin.y + s.thigh.y,
                    0.03f);
        EXPECT_NEAR(rider.bone(engine::HumanBone::LeftFoot)->position().y, s.foot.y, 1e-4f);
        // The hips have no offset inside the rig, so putting the rig at local zero under a bike's
        // rider spawn point puts the hips exactly on it.
        EXPECT_EQ(rider.bone(engine::HumanBone::Hips)->localPosition(), Vector3::zero);
        EXPECT_GT(rider.bone(engine::HumanBone::Head)->position().y, 1.5f);
        runtime.DestroyImmediate(&rider.gameObject());
    }
}

TEST_F(VehicleModels, EveryWorkshopPreviewIsInTheInterfaceAtlas) {
    const engine::SpriteAtlas& atlas = engine::SpriteAtlas::Interface();
    // The sprite names come from the catalogue as plain text, so a misspelt one shows up only as a
    // null sprite.
    for (const auto& wheels : manager->wheelUpgrades)
        EXPECT_NE(atlas.GetSprite(wheels.previewSpriteName), nullptr) << wheels.previewSpriteName;
    for (const auto& glow : manager->underglowUpgradeData)
        EXPECT_NE(atlas.GetSprite(glow.previewSpriteName), nullptr) << glow.previewSpriteName;
}

TEST_F(VehicleModels, AMalformedBikeEndsTheListBeforeIt) {
    const auto directory = testing_support::TempPath("drivora_bad_bikes");
    std::filesystem::create_directories(directory);
    // The other two catalogues are copied unchanged, so the bikes are the one thing that can fail.
    // Overwriting lets the test run again over files left by a run that stopped early.
    for (const char* file : {"riders.json", "customisation.json"})
        std::filesystem::copy_file(std::filesystem::path(DRIVORA_CONTENT_DIR) / file, directory / file,
                                   std::filesystem::copy_options::overwrite_existing);
    std::ifstream shipped(std::filesystem::path(DRIVORA_CONTENT_DIR) / "bikes.json");
    nlohmann::json bikes = nlohmann::json::parse(shipped);
    // The second bike is the one spoilt, so there is a good one before it to keep and others after
    // it that must not be loaded.
    bikes["bikes"][1]["model"]["style"] = "hovercraft";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before LoadCatalogue reads it.
    std::ofstream(directory / "bikes.json") << bikes.dump();

    // Must be in place before the load, since the message is logged during it.
    LogCapture log;
    EXPECT_FALSE(manager->LoadCatalogue(directory.string()));
    // Loading ends at the bad entry instead of skipping it. Had it been skipped, the bike with id
    // 2 would sit at position 1, and saved ids would point at the wrong bikes. The full list
    // loaded in SetUp must be gone as well.
    EXPECT_EQ(manager->bikes.size(), 1u) << "ids stay equal to positions";
    EXPECT_TRUE(log.Saw("unknown bike style \"hovercraft\""));
    EXPECT_EQ(manager->riders.size(), 5u) << "the other catalogues still load";
    std::filesystem::remove_all(directory);
}

// Every triangle of every shape faces the way its surface does (the engine culls the others), and a
// closed shape's surface faces away from its inside.
TEST(ModelMeshBuilder, ShapesFaceOutwards) {
    ModelMeshBuilder builder(1);
    // The shapes are built moved and turned about all three axes, so a normal that was not rotated
    // along with its vertices would show up in the checks.
    builder.SetPlacement({{0.3f, -0.2f, 0.1f}, engine::Quaternion::Euler(10, 40, -20)});
    builder.Blob(0, {{0, 1, 0}}, {0.3f, 0.2f, 0.5f}, 0.5f);
    builder.Tube(0, {1, 0, 0}, {1, 1, 1}, 0.1f);
    // The last point repeats the first, which closes the profile into a ring that never reaches
    // the axis. Its surface has an inner side that must face the axis and an outer side that must
    // face away.
    const ModelMeshBuilder::RadiusAt ring[] = {
        {0.3f, -0.1f}, {0.35f, 0}, {0.3f, 0.1f}, {0.25f, 0}, {0.3f, -0.1f}};
    builder.Lathe(0, {{-1, 0, 0}, engine::Quaternion::Euler(0, 0, 90)}, ring, 16, false);
    const ModelMeshBuilder::Station loft[] = {
        {-0.3f, 0, 0.1f, 0.1f}, {0, 0.05f, 0.2f, 0.15f}, {0.3f, 0, 0.05f, 0.05f}};
    builder.Loft(0, {{0, 0, 2}}, loft);
    // The notch at (0.2, 0.1) dips below its neighbours at height 0.2, so the outline bends
    // inwards there and the triangles must not cover the gap.
    const engine::Vector2 outline[] = {
        {0, 0}, {0.4f, 0}, {0.4f, 0.2f}, {0.2f, 0.1f}, {0, 0.2f}};  // not convex
    builder.Slab(0, {{0, 0, -2}}, outline, 0.05f);
    const auto mesh = builder.Build("Shapes");

    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& triangles = mesh->GetTriangles(0);
    // The list holds three indices per triangle, so this asks for more than 100 triangles; an
    // empty mesh would otherwise pass the loop below without a single check.
    ASSERT_GT(triangles.size(), 300u);
    int facingAway = 0;
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // The order of the corners gives the face its direction, which is then held against the
        // sum of the three corner normals. A triangle without area has a zero cross product and is
        // counted as wrong too.
        const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        if (Vector3::Dot(face, n[a] + n[b] + n[c]) <= 0) ++facingAway;
    }
    EXPECT_EQ(facingAway, 0);
    // The blob's centre, placed: every one of its normals points away from it.
    const Vector3 centre =
        Vector3{0.3f, -0.2f, 0.1f} + engine::Quaternion::Euler(10, 40, -20) * Vector3{0, 1, 0};
    // The first 100 vertices belong to the blob because it is added first, so Blob has to stay the
    // first shape and keep at least that many. The centre above repeats the values given to
    // SetPlacement and must change with them.
    for (size_t i = 0; i < 100; ++i) EXPECT_GT(Vector3::Dot(n[i], v[i] - centre), 0) << i;
}

}  // namespace
}  // namespace vehicle_test
