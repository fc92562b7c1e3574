#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/PhysicsScene.h"
#include "platform/physics/WheelCollider.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Rigidbody;
using engine::Vector3;
using engine::WheelCollider;

namespace {

constexpr float kGravity = 9.81f;
constexpr float kMass = 1000;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.3f;
constexpr float kSpring = 35000;

TEST(WheelFrictionCurve, RisesToTheExtremumThenSettlesOnTheAsymptote) {
    const WheelCollider::FrictionCurve curve{0.4f, 1, 0.8f, 0.5f, 1};
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
    EXPECT_NEAR(curve.Evaluate(0.2f), 0.6875f, 1e-5f);  // 1.5 t - 0.5 t^3 at t = 0.5
    EXPECT_FLOAT_EQ(curve.Evaluate(0.4f), 1);
    EXPECT_NEAR(curve.Evaluate(0.6f), 0.75f, 1e-5f);  // half way down the S-curve
    EXPECT_FLOAT_EQ(curve.Evaluate(0.8f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.4f), 1);  // either direction of slip

    WheelCollider::FrictionCurve stiff = curve;
    stiff.stiffness = 1.5f;
    EXPECT_FLOAT_EQ(stiff.Evaluate(0.4f), 1.5f);

    // An asymptote slip below the extremum slip: no gap, no jump, no negative width.
    const WheelCollider::FrictionCurve sideways{0.3f, 1, 0.25f, 1, 1.2f};
    float previous = 0;
    for (float slip = 0; slip < 2; slip += 0.01f) {
        const float value = sideways.Evaluate(slip);
        EXPECT_GE(value, previous - 1e-6f) << slip;
        EXPECT_LE(value, 1.2f + 1e-6f);
        previous = value;
    }
    EXPECT_FLOAT_EQ(sideways.Evaluate(1), 1.2f);
    const WheelCollider::FrictionCurve falling{0.3f, 1, 0.25f, 0.6f, 1};
    EXPECT_NEAR(falling.Evaluate(0.325f), 0.8f, 1e-5f);  // the fall spans the 0.05 between the slips
    EXPECT_FLOAT_EQ(falling.Evaluate(0.35f), 0.6f);
}

class WheelColliderTest : public physics_test::PhysicsScene {
protected:
    // A box car: 2 x 0.5 x 4 m, four wheels at the body's height, 0.8 m out and 1.4 m along.
    Rigidbody* Car(Vector3 position, Quaternion rotation = Quaternion::identity) {
        auto* car = GameObject::Create("car");
        car->transform().SetPositionAndRotation(position, rotation);
        car->AddComponent<engine::BoxCollider>()->SetSize({2, 0.5f, 4});
        auto* body = car->AddComponent<Rigidbody>();
        body->SetMass(kMass);
        wheels.clear();
        for (const Vector3 at : {Vector3{-0.8f, 0, 1.4f}, Vector3{0.8f, 0, 1.4f}, Vector3{-0.8f, 0, -1.4f},
                                 Vector3{0.8f, 0, -1.4f}}) {
            auto* holder = GameObject::Create("wheel", &car->transform());
            holder->transform().SetLocalPosition(at);
            wheels.push_back(Configure(holder->AddComponent<WheelCollider>()));
        }
        return body;
    }

    static WheelCollider* Configure(WheelCollider* wheel) {
        wheel->radius = kRadius;
        wheel->suspensionDistance = kTravel;
        wheel->suspensionSpring = {kSpring, 4500, 0.5f};
        return wheel;
    }

    // The ground, tilted about x by `slope` degrees (positive: the road climbs towards +z).
    void Road(float slope = 0) {
        auto* road = GameObject::Create("road");
        road->tag = "street";
        road->transform().SetPositionAndRotation({0, -1, 0}, Quaternion::Euler(-slope, 0, 0));
        road->AddComponent<engine::BoxCollider>()->SetSize({400, 2, 400});
    }

    void Drive(float motor, float brake, bool rearOnly = true) {
        for (size_t i = 0; i < wheels.size(); ++i) {
            wheels[i]->motorTorque = (!rearOnly || i >= 2) ? motor : 0;
            wheels[i]->brakeTorque = brake;
        }
    }

    static float Forward(const Rigidbody& body) {
        return Vector3::Dot(body.velocity(), body.rotation() * Vector3::forward);
    }

    std::vector<WheelCollider*> wheels;
};

TEST_F(WheelColliderTest, ACarSettlesAtItsSuspensionRestHeight) {
    Road();
    Rigidbody* car = Car({0, 1, 0});
    Step(200);
    // Each wheel carries a quarter of the weight on top of the rest compression (half the travel).
    const float compression = 0.5f * kTravel + kMass * kGravity / (4 * kSpring);
    const float height = kTravel - compression + kRadius;
    EXPECT_NEAR(car->position().y, height, 3e-3f);
    EXPECT_NEAR(car->velocity().magnitude(), 0, 0.01f);
    for (WheelCollider* wheel : wheels) {
        WheelCollider::Hit hit;
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, kMass * kGravity / 4, 30);
        EXPECT_NEAR(hit.point.y, 0, 1e-3f);
        EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
        EXPECT_EQ(hit.tag(), "street");
        Vector3 position;
        Quaternion rotation;
        wheel->GetWorldPose(position, rotation);
        EXPECT_NEAR(position.y, kRadius, 3e-3f);  // the visual wheel stands on the road
    }
}

// A parked car leaves the steps' work: it sleeps where it stands, wheels and all, until its driver
// does something; then it drives off in the same step.
TEST_F(WheelColliderTest, AParkedCarSleepsWithItsWheelsAndTheDriverWakesItAtOnce) {
    Road();
    Rigidbody* car = Car({0, 0.45f, 0});
    Drive(0, 100);
    Step(200);
    ASSERT_TRUE(car->IsSleeping());
    const Vector3 parked = car->position();
    Step(50);
    EXPECT_TRUE(car->IsSleeping());
    EXPECT_EQ(car->position().x, parked.x);
    EXPECT_EQ(car->position().y, parked.y);
    EXPECT_EQ(car->position().z, parked.z);
    WheelCollider::Hit hit;
    EXPECT_TRUE(wheels[2]->GetGroundHit(hit)) << "a sleeping wheel keeps its ground";

    Drive(500, 0);
    Step();
    EXPECT_FALSE(car->IsSleeping());
    Step(25);
    EXPECT_GT(Forward(*car), 1);

    // Parked again, a turn of the wheel alone wakes it too.
    Drive(0, 100);
    Step(300);
    ASSERT_TRUE(car->IsSleeping());
    wheels[0]->steerAngle = 10;
    Step();
    EXPECT_FALSE(car->IsSleeping());
}

TEST_F(WheelColliderTest, MotorTorqueAcceleratesTheCarAndSpinsTheWheels) {
    Road();
    Rigidbody* car = Car({0, 0.45f, 0});
    Step(25);
    Drive(500, 0);
    Step(100);
    // 2 x 500 N*m at 0.35 m pushes 2857 N; the wheels' spin inertia adds about 40 kg.
    const float expected = 2 * 500 / kRadius / (kMass + 4 * 0.5f * 20) * 2.0f;
    EXPECT_NEAR(Forward(*car), expected, 0.1f * expected);
    EXPECT_NEAR(car->velocity().x, 0, 0.05f);
    const float rolling = Forward(*car) / kRadius * 60 / (2 * engine::Mathf::PI);
    EXPECT_NEAR(wheels[2]->rpm(), rolling, 0.05f * rolling);
    EXPECT_NEAR(wheels[0]->rpm(), rolling, 0.05f * rolling);  // the front wheels roll along
}

TEST_F(WheelColliderTest, BrakeTorqueStopsTheCarRollingOrSkidding) {
    struct Case {
        float brake;     // N*m on each wheel
        float distance;  // expected stopping distance from 15 m/s
        bool locks;
    };
    // A light brake decelerates car and wheels together (4 T / r over the car plus the wheels'
    // inertia); a heavy one locks the wheels, which then skid at the asymptote grip (0.5 g).
    const float light = 4 * 300 / kRadius / (kMass + 4 * 0.5f * 20);
    for (const Case c :
         {Case{300, 15 * 15 / (2 * light), false}, Case{3000, 15 * 15 / (2 * 0.5f * kGravity), true}}) {
        Road();
        Rigidbody* car = Car({0, 0.45f, 0});
        Step(25);
        car->SetVelocity({0, 0, 15});
        Step(5);  // the wheels spin up to the road speed
        const float start = car->position().z;
        Drive(0, c.brake);
        Step(10);
        EXPECT_EQ(std::fabs(wheels[0]->rpm()) < 1, c.locks) << c.brake;
        Step(300);
        EXPECT_NEAR(car->velocity().magnitude(), 0, 0.02f) << c.brake;
        EXPECT_NEAR(car->position().z - start, c.distance, 0.12f * c.distance) << c.brake;
        runtime.DestroyImmediate(&car->gameObject());
        runtime.DestroyImmediate(GameObject::Find("road"));
    }
}

TEST_F(WheelColliderTest, SidewaysGripHoldsUpToTheFrictionLimitThenSlides) {
    struct Case {
        float pushInWeights;
        bool slides;
    };
    for (const Case c : {Case{0.4f, false}, Case{1.6f, true}}) {
        Road();
        Rigidbody* car = Car({0, 0.45f, 0});
        Step(50);
        const Vector3 start = car->position();
        bool slipped = false;
        for (int i = 0; i < 50; ++i) {
            car->AddForce({c.pushInWeights * kMass * kGravity, 0, 0});
            Step();
            WheelCollider::Hit hit;
            if (wheels[0]->GetGroundHit(hit) && std::fabs(hit.sidewaysSlip) > 0.5f) slipped = true;
        }
        const float moved = car->position().x - start.x;
        if (c.slides) {
            EXPECT_GT(moved, 1.0f);
            EXPECT_TRUE(slipped);
        } else {
            EXPECT_LT(moved, 0.02f);
            EXPECT_FALSE(slipped);
        }
        runtime.DestroyImmediate(&car->gameObject());
        runtime.DestroyImmediate(GameObject::Find("road"));
    }
}

TEST_F(WheelColliderTest, BrakesHoldTheCarOnATenDegreeSlope) {
    Road(10);
    Rigidbody* car = Car({0, 0.5f, 0}, Quaternion::Euler(-10, 0, 0));
    Drive(0, 3000);
    Step(100);
    const Vector3 parked = car->position();
    Step(150);
    EXPECT_LT((car->position() - parked).magnitude(), 0.01f);

    Drive(0, 0);  // brakes off: it rolls back down
    Step(100);
    EXPECT_LT(car->position().z, parked.z - 1);
    EXPECT_LT(Forward(*car), -0.5f);
}

TEST_F(WheelColliderTest, ADisabledWheelGivesNoSupport) {
    Road();
    Rigidbody* car = Car({0, 0.45f, 0});
    Step(50);
    for (WheelCollider* wheel : wheels) wheel->SetEnabled(false);
    Step(50);
    WheelCollider::Hit hit;
    EXPECT_FALSE(wheels[0]->GetGroundHit(hit));
    EXPECT_FALSE(wheels[0]->isGrounded());
    EXPECT_NEAR(car->position().y, 0.25f, 0.02f);  // the chassis rests on the road
}

class BikeTest : public WheelColliderTest {
protected:
    Rigidbody* Bike(uint32_t constraints) {
        auto* bike = GameObject::Create("bike");
        bike->transform().SetPosition({0, 0.8f, 0});
        bike->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.6f, 1.8f});
        auto* body = bike->AddComponent<Rigidbody>();
        body->SetMass(250);
        body->SetConstraints(constraints);
        body->SetCenterOfMass({0, 0.3f, 0});  // high up, as with a rider on board
        wheels.clear();
        for (const float z : {0.8f, -0.8f}) {
            auto* holder = GameObject::Create("wheel", &bike->transform());
            holder->transform().SetLocalPosition({0, 0, z});
            WheelCollider* wheel = Configure(holder->AddComponent<WheelCollider>());
            wheel->suspensionSpring.spring = 20000;
            wheels.push_back(wheel);
        }
        return body;
    }
};

TEST_F(BikeTest, TwoWheelsStayUprightWithRollFrozen) {
    Road();
    Rigidbody* bike = Bike(Rigidbody::FreezeRotationZ);
    bike->SetRotation(Quaternion::Euler(0, 0, 3));  // a small disturbance
    Step(50);
    for (int i = 0; i < 250; ++i) {
        wheels[1]->motorTorque = 150;
        wheels[0]->steerAngle = 5 * std::sin(i * 0.05f);
        Step();
    }
    EXPECT_TRUE(wheels[0]->isGrounded());
    EXPECT_TRUE(wheels[1]->isGrounded());
    EXPECT_GT(Forward(*bike), 3);
    EXPECT_NEAR(Vector3::Dot(bike->rotation() * Vector3::up, Vector3::up),
                std::cos(3 * engine::Mathf::Deg2Rad), 1e-3f);
}

TEST_F(BikeTest, WithoutTheFreezeItFallsOver) {
    Road();
    Rigidbody* bike = Bike(Rigidbody::None);
    bike->SetRotation(Quaternion::Euler(0, 0, 3));
    Step(250);
    EXPECT_LT(Vector3::Dot(bike->rotation() * Vector3::up, Vector3::up), 0.7f);
}

}  // namespace
