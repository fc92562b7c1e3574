/*
 * Casts rays and spheres against colliders at known places and compares the hits with distances
 * worked out by hand. StaticBox supplies plain boxes without a body, and Quad supplies a flat
 * mesh. The tests go from single shapes to what filters a hit: distance, layer mask, trigger
 * handling and whether the collider is enabled. The last ones cover result buffers, casts that
 * start inside a collider, sphere casts and colliders on the children of a body.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "physics/PhysicsScene.h"
#include "platform/engine/Layers.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

using engine::GameObject;
using engine::LayerMask;
using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

namespace {

class CastTest : public physics_test::PhysicsScene {
protected:
    // With the default size a box reaches half a unit from its centre, so one placed at z = 5 is
    // met by a ray from the origin after 4.5.
    GameObject* StaticBox(const std::string& name, Vector3 position, Vector3 size = Vector3::one) {
        auto* object = GameObject::Create(name);
        object->transform().SetPosition(position);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
        return object;
    }
};

// Builds a square in the plane y = 0 with sides of 2 * half, made of two triangles that share the
// diagonal from vertex 0 to vertex 2.
std::shared_ptr<engine::CollisionMesh> Quad(float half) {
    auto mesh = std::make_shared<engine::CollisionMesh>();
    mesh->vertices = {{-half, 0, -half}, {-half, 0, half}, {half, 0, half}, {half, 0, -half}};
    mesh->indices = {0, 1, 2, 0, 2, 3};  // clockwise seen from above: the front faces up
    return mesh;
}

TEST_F(CastTest, RaysMeetEveryKindOfShapeAtItsSurface) {
    // The shapes stand 10 apart along x, so a vertical ray at one shape's x cannot meet its
    // neighbour.
    auto place = [](const std::string& name, float x) {
        auto* object = GameObject::Create(name);
        object->transform().SetPosition({x, 0, 0});
        return object;
    };
    place("box", 0)->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    place("sphere", 10)->AddComponent<engine::SphereCollider>()->SetRadius(1.5f);
    auto* capsule = place("capsule", 20)->AddComponent<engine::CapsuleCollider>();
    // The height includes both rounded ends: 4 high around y = 0 puts the top at 2, whatever the
    // radius of 0.5.
    capsule->SetHeight(4);
    capsule->SetRadius(0.5f);
    auto* hull = place("hull", 30)->AddComponent<engine::MeshCollider>();
    auto pyramid = std::make_shared<engine::CollisionMesh>();
    // No indices are given; as a convex collider the mesh takes its shape from the points alone,
    // with the tip at y = 3.
    pyramid->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 3, 0}};
    hull->SetMesh(pyramid);
    hull->SetConvex(true);
    place("mesh", 40)->AddComponent<engine::MeshCollider>()->SetMesh(Quad(1));

    struct Case {
        const char* name;
        float x;
        float top;  // where a ray from y = 10 straight down meets the shape
    };
    for (const Case& c : {Case{"box", 0, 1}, Case{"sphere", 10, 1.5f}, Case{"capsule", 20, 2},
                          Case{"hull", 30, 3}, Case{"mesh", 40, 0}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({c.x, 10, 0}, Vector3::down, hit)) << c.name;
        EXPECT_EQ(hit.gameObject()->name, c.name);
        // For the sphere the top is at 1.5, so a ray from y = 10 travels 8.5.
        EXPECT_NEAR(hit.distance, 10 - c.top, 0.02f) << c.name;
        EXPECT_NEAR(hit.point.y, c.top, 0.02f) << c.name;
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f) << c.name;
    }
    RaycastHit meshHit;
    // This point lies on the diagonal the quad's two triangles share, so either index would be
    // right and the check asks just for one that is not negative.
    ASSERT_TRUE(Physics::Raycast({40.5f, 1, 0.5f}, Vector3::down, meshHit));
    EXPECT_GE(meshHit.triangleIndex, 0);
    // Meshes are solid from their front side only; a miss leaves nothing behind.
    EXPECT_FALSE(Physics::Raycast({40, -1, 0}, Vector3::up, 5));
    // At x = 5 the ray passes between the box, which ends at x = 1, and the sphere, which starts
    // at 8.5.
    EXPECT_FALSE(Physics::Raycast({5, 10, 0}, Vector3::down));
}

TEST_F(CastTest, PrimitivesAreHitExactlyWhateverTheirSizeAndPose) {
    // Two units thick and centred at y = -1, so the top face is at y = 0; it reaches 1000 units
    // each way, and the rays below come down close to its rim as well as at its middle.
    StaticBox("ground", {0, -1, 0}, {2000, 2, 2000});
    for (const Vector3 at :
         {Vector3{0, 5, 0}, Vector3{-950, 5, 930}, Vector3{977, 5, -961}, Vector3{400, 5, 13}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(at, Vector3::down, hit));
        EXPECT_NEAR(hit.point.y, 0, 1e-4f) << at.x;
        EXPECT_NEAR(hit.distance, 5, 1e-4f) << at.x;
    }

    // A box turned 45 degrees: the ray along x meets a corner edge's face at an angle.
    auto* turned = GameObject::Create("turned");
    turned->transform().SetPositionAndRotation({0, 10, 20}, engine::Quaternion::Euler(0, 45, 0));
    turned->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-10, 10, 20.5f}, Vector3::right, hit));
    EXPECT_NEAR(hit.normal.x, -0.7071f, 1e-3f);
    EXPECT_NEAR(std::abs(hit.normal.z), 0.7071f, 1e-3f);
    // In the plane the turned square's corners lie sqrt(2) from its centre. At 0.5 off the centre
    // line the slanted face has receded by 0.5, so the ray meets it at x = 0.5 - 1.414 = -0.914.
    EXPECT_NEAR(hit.point.x, 20.5f - 20 - std::sqrt(2.0f), 1e-3f);

    // A capsule lying along z: the side from above, the rounded end from in front.
    auto* log = GameObject::Create("log");
    log->transform().SetPosition({0, 10, 40});
    auto* capsule = log->AddComponent<engine::CapsuleCollider>();
    capsule->SetDirection(engine::CapsuleCollider::Direction::Z);
    // Height 6 around z = 40 spans z = 37 to 43. With radius 1 the straight part runs from 38 to
    // 42, and the caps are half spheres around those two points.
    capsule->SetHeight(6);
    capsule->SetRadius(1);
    ASSERT_TRUE(Physics::Raycast({0, 20, 41}, Vector3::down, hit));
    EXPECT_NEAR(hit.point.y, 11, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, 10, 30}, Vector3::forward, hit));
    EXPECT_NEAR(hit.point.z, 37, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0.6f, 20, 42.5f}, Vector3::down, hit));  // over the cap, off its axis
    // The ray is 0.6 off the axis in x and 0.5 past the cap's centre at z = 42, so the surface
    // lies sqrt(1 - 0.36 - 0.25) = 0.62 above y = 10.
    EXPECT_NEAR(hit.point.y, 10 + std::sqrt(1 - 0.36f - 0.25f), 1e-3f);
}

TEST_F(CastTest, DistanceMasksAndTriggersDecideWhatIsHit) {
    GameObject* near = StaticBox("near", {0, 0, 5});
    GameObject* far = StaticBox("far", {0, 0, 10});
    near->SetLayer(8);
    far->SetLayer(9);
    far->tag = "Finish";
    RaycastHit hit;
    // The mask holds layer 9 alone, so the ray goes through the nearer box on layer 8.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 20, LayerMask::Of(9)));
    EXPECT_EQ(hit.gameObject(), far);
    EXPECT_EQ(hit.layer(), 9);
    EXPECT_EQ(hit.tag(), "Finish");
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // The far box's front face is at z = 9.5, beyond a limit of 9; in the next line the near face
    // at 4.5 is beyond a limit of 4.
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 9, LayerMask::Of(9)));
    EXPECT_FALSE(Physics::Raycast(Vector3::zero, Vector3::forward, 4));

    near->SetLayer(engine::Layers::NameToLayer("Ignore Raycast"));
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.gameObject(), far);  // the default mask leaves "Ignore Raycast" out

    near->SetLayer(0);
    near->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    // Without further arguments a ray hits triggers too, until SetQueriesHitTriggers(false) below
    // changes that default.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.gameObject(), near);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 20, Physics::DefaultRaycastLayers,
                                 Physics::QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject(), far);
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.gameObject(), far);
    // An explicit Collide or Ignore takes precedence over the global switch, which is still off
    // here.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 20, Physics::DefaultRaycastLayers,
                                 Physics::QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject(), near);

    near->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    // A disabled collider is not found even with all layers and triggers asked for.
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit, 20, Physics::AllLayers,
                                 Physics::QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject(), far);
}

TEST_F(CastTest, BufferedCastsKeepTheNearestHitsInOrder) {
    // Created out of order, so that hits returned in order of creation would not pass for sorted
    // ones.
    for (float z : {15.0f, 5.0f, 10.0f}) StaticBox("box", {0, 0, z});
    std::array<RaycastHit, 2> two;
    // The direction has length 3, yet distances come back in world units. Of the hits at 4.5, 9.5
    // and 14.5 the buffer of two keeps the nearest pair.
    ASSERT_EQ(Physics::RaycastNonAlloc(Vector3::zero, {0, 0, 3}, two, 100), 2);
    EXPECT_NEAR(two[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(two[1].distance, 9.5f, 1e-3f);
    std::array<RaycastHit, 8> eight;
    ASSERT_EQ(Physics::RaycastNonAlloc(Vector3::zero, Vector3::forward, eight, 100), 3);
    EXPECT_NEAR(eight[2].distance, 14.5f, 1e-3f);
    // A direction of zero length gives no hits, and neither does an empty buffer in the next line.
    EXPECT_EQ(Physics::RaycastNonAlloc(Vector3::zero, Vector3::zero, eight, 100), 0);
    EXPECT_EQ(Physics::RaycastNonAlloc(Vector3::zero, Vector3::forward, std::span<RaycastHit>{}, 100), 0);
    EXPECT_EQ(Physics::SphereCastNonAlloc(Vector3::zero, 0.5f, Vector3::forward, eight, 100), 3);
}

TEST_F(CastTest, CastsStartingInsideAColliderPassThroughIt) {
    // The room reaches from -2 to 2 on each axis, so the ray and the whole sphere of radius 0.5
    // start inside it and leave through its far side without a hit.
    StaticBox("room", Vector3::zero, {4, 4, 4});
    StaticBox("wall", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3::zero, Vector3::forward, hit));
    EXPECT_EQ(hit.gameObject()->name, "wall");
    ASSERT_TRUE(Physics::SphereCast(Vector3::zero, 0.5f, Vector3::forward, hit, 30));
    EXPECT_EQ(hit.gameObject()->name, "wall");
}

TEST_F(CastTest, SphereCastsStopWhereTheSphereFirstTouches) {
    StaticBox("wall", {0, 0, 10}, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 1, Vector3::forward, hit, 30));
    // The distance is how far the centre travels, 9.5 - 1 = 8.5, whereas hit.point lies on the
    // wall.
    EXPECT_NEAR(hit.distance, 8.5f, 0.02f);  // the sphere's front reaches the face at z = 9.5
    EXPECT_NEAR(hit.point.z, 9.5f, 0.02f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // A ray beside the wall misses; the sphere along the same line clips its edge.
    EXPECT_FALSE(Physics::Raycast({2.5f, 0, 0}, Vector3::forward, 30));
    // The wall ends at x = 2. The ray at 2.5 misses it by half a unit, but the sphere reaches in
    // to x = 1.5.
    EXPECT_TRUE(Physics::SphereCast({2.5f, 0, 0}, 1, Vector3::forward, hit, 30));
    // Contact would need 8.5 of travel, more than the limit of 8.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 1, Vector3::forward, hit, 8));
}

TEST_F(CastTest, CastsReachCollidersOnChildrenOfBodies) {
    auto* car = GameObject::Create("car");
    car->transform().SetPosition({0, 0, 20});
    auto* roof = GameObject::Create("roof", &car->transform());
    roof->transform().SetLocalPosition({0, 2, 0});
    roof->AddComponent<engine::BoxCollider>();
    auto* body = car->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 20}, Vector3::down, hit));
    // The hit names the child that holds the collider, while rigidbody() gives the body on its
    // parent.
    EXPECT_EQ(hit.gameObject(), roof);
    EXPECT_EQ(hit.rigidbody(), body);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);

    // Moved by hand relative to the body, the child collider follows at the next synchronisation.
    roof->transform().SetLocalPosition({0, 3, 0});
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 10, 20}, Vector3::down, hit));
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
}

}  // namespace
