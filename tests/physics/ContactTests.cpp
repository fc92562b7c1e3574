/*
 * Checks which contact and trigger callbacks objects receive, in what order and with what data. A
 * ContactLog component turns each enter and exit into a line of text in the fixture's shared log,
 * and the tests step the scene and compare the whole list. Objects without a listener leave no
 * lines, so an expected list depends on which objects were passed to Listen. Stay callbacks are
 * counted instead, since they repeat with every step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics/PhysicsScene.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "support/EventLog.h"

using engine::Collider;
using engine::Collision;
using engine::GameObject;
using engine::Rigidbody;
using engine::Vector3;
using testing_support::EventLog;

namespace {

// Logs "<object>.<Event>(<other object>)" for every contact and trigger callback it receives.
class ContactLog : public engine::Component {
public:
    // Not owned. Add uses it without a check, so it has to be set before the first callback;
    // Listen does that straight after adding the component.
    EventLog* log = nullptr;
    // A copy of the last collision entered, so that a test can look at it after the step is over.
    Collision lastEnter;
    // Counts collision and trigger stays together.
    int stays = 0;

    void OnCollisionEnter(const Collision& collision) override {
        lastEnter = collision;
        Add("CollisionEnter", *collision.gameObject);
    }
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision& collision) override { Add("CollisionExit", *collision.gameObject); }
    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other.gameObject()); }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other.gameObject()); }

private:
    void Add(const char* event, const GameObject& other) {
        log->Add(gameObject().name + "." + event + "(" + other.name + ")");
    }
};

class ContactTest : public physics_test::PhysicsScene {
protected:
    ContactLog* Listen(GameObject& object) {
        auto* listener = object.AddComponent<ContactLog>();
        listener->log = &log;
        return listener;
    }

    // The volume gets no Rigidbody, so it is a static trigger unless the test attaches it to
    // something.
    GameObject* TriggerVolume(const std::string& name, Vector3 position, Vector3 size) {
        auto* volume = GameObject::Create(name);
        volume->transform().SetPosition(position);
        auto* box = volume->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(true);
        return volume;
    }

    EventLog log;
};

using Lines = std::vector<std::string>;

TEST_F(ContactTest, CollisionsEnterStayAndExitOnBothSidesInCreationOrder) {
    GameObject* ground = Ground(0);
    ContactLog* groundLog = Listen(*ground);
    Rigidbody* ball = DynamicSphere("ball", {0, 2, 0});
    ContactLog* ballLog = Listen(ball->gameObject());
    Step(40);
    EXPECT_EQ(log.lines, (Lines{"Ground.CollisionEnter(ball)", "ball.CollisionEnter(Ground)"}));
    EXPECT_GT(ballLog->stays, 5);
    // Both sides are told in the same steps, so their counts match exactly.
    EXPECT_EQ(groundLog->stays, ballLog->stays);

    log.Clear();
    ball->SetPosition({0, 5, 0});
    // Moving the ball away raises nothing by itself here; the exits are read after the next step.
    Step();
    EXPECT_EQ(log.lines, (Lines{"Ground.CollisionExit(ball)", "ball.CollisionExit(Ground)"}));
}

TEST_F(ContactTest, CollisionsCarryTheImpactSpeedNormalsAndPoints) {
    GameObject* ground = Ground(0);
    ContactLog* groundLog = Listen(*ground);
    // The centre falls from 5.5 to 0.5, and a fall of 5 ends at sqrt(2 * 9.81 * 5) = 9.9.
    Rigidbody* ball = DynamicSphere("ball", {3, 5.5f, 0});
    ContactLog* ballLog = Listen(ball->gameObject());
    Step(60);
    ASSERT_EQ(log.lines.size(), 2u);

    const Collision& seen = ballLog->lastEnter;  // the ball's view: it hit the ground at about 9.9 m/s
    EXPECT_EQ(seen.gameObject, ground);
    EXPECT_EQ(seen.rigidbody, nullptr);
    EXPECT_EQ(seen.collider, ground->GetComponent<Collider>());
    // The velocity is that of the other object relative to the listener's own: seen from the
    // falling ball, the ground comes up, so y is positive.
    EXPECT_NEAR(seen.relativeVelocity.y, 9.9f, 0.3f);
    ASSERT_GE(seen.contactCount, 1);
    const engine::ContactPoint& contact = seen.GetContact(0);
    // The normal points from the other object towards the listener, up for the ball and down for
    // the ground.
    EXPECT_NEAR(contact.normal.y, 1, 1e-3f);
    EXPECT_NEAR(contact.point.x, 3, 0.05f);
    EXPECT_NEAR(contact.point.y, 0, 0.2f);
    EXPECT_EQ(contact.thisCollider, ball->GetComponent<Collider>());
    EXPECT_GT(Vector3::Dot(contact.normal, seen.relativeVelocity), 7.5f);  // how impact strength reads
    EXPECT_GT(seen.impulse.y, 0);

    const Collision& other = groundLog->lastEnter;  // the ground's view is the mirror image
    EXPECT_EQ(other.rigidbody, ball);
    EXPECT_NEAR(other.relativeVelocity.y, -seen.relativeVelocity.y, 1e-4f);
    EXPECT_NEAR(other.GetContact(0).normal.y, -1, 1e-3f);
}

TEST_F(ContactTest, ChildCollidersReportToTheirOwnObjectAndToTheBodysObject) {
    Ground(0);
    auto* car = GameObject::Create("car");
    car->transform().SetPosition({0, 3, 0});
    auto* bumper = GameObject::Create("bumper", &car->transform());
    bumper->transform().SetLocalPosition({0, -0.5f, 0});
    // The collider sits on the child and the body on the parent, so the car hears of contacts
    // although it has no collider of its own.
    bumper->AddComponent<engine::BoxCollider>()->SetSize({2, 0.5f, 4});
    car->AddComponent<Rigidbody>();
    Listen(*car);
    Listen(*bumper);
    Step(60);
    // The collider's own object is told before the body's object, although the car was given its
    // listener first.
    EXPECT_EQ(log.lines, (Lines{"bumper.CollisionEnter(Ground)", "car.CollisionEnter(Ground)"}));
    EXPECT_EQ(bumper->GetComponent<Collider>()->attachedRigidbody(), car->GetComponent<Rigidbody>());
}

TEST_F(ContactTest, KinematicBodiesMeetDynamicOnesButNotStaticOnes) {
    Ground(0);
    Rigidbody* platform = DynamicBox("platform", {0, 0.25f, 0}, {4, 0.5f, 4});
    platform->SetIsKinematic(true);  // sunk halfway into the ground: no contact is reported
    Listen(platform->gameObject());
    Step(10);
    EXPECT_TRUE(log.lines.empty());

    Rigidbody* crate = DynamicBox("crate", {0, 2, 0});
    Listen(crate->gameObject());
    Step(60);
    EXPECT_EQ(log.lines, (Lines{"platform.CollisionEnter(crate)", "crate.CollisionEnter(platform)"}));
    // The platform's top is at 0.25 + 0.25 = 0.5, and half the crate's height on top of that makes
    // 1.
    EXPECT_NEAR(crate->position().y, 1, 0.02f);  // resting on the platform
}

TEST_F(ContactTest, TriggersReportOverlapsOnBothSidesWithoutPushing) {
    // The star spans y = 4 to 6. With a radius of 0.5 the ball overlaps it while its centre is
    // between 6.5 and 3.5, so the first 35 steps must end in that range and the next 30 below it.
    GameObject* star = TriggerVolume("star", {0, 5, 0}, {2, 2, 2});
    Listen(*star);
    Rigidbody* ball = DynamicSphere("ball", {0, 8, 0});
    Listen(ball->gameObject());
    Step(35);
    EXPECT_EQ(log.lines, (Lines{"star.TriggerEnter(ball)", "ball.TriggerEnter(star)"}));
    log.Clear();
    Step(30);
    EXPECT_EQ(log.lines, (Lines{"star.TriggerExit(ball)", "ball.TriggerExit(star)"}));
    EXPECT_LT(ball->position().y, 2);  // fell straight through
}

TEST_F(ContactTest, TriggersMeetKinematicBodiesAndOtherTriggersButNotStaticColliders) {
    // The water reaches from y = -10 up to 0. The boat at y = 2 and the detector at y = 5 start
    // above it, and the wall at y = -2 is inside from the start.
    GameObject* water = TriggerVolume("water", {0, -5, 0}, {50, 10, 50});
    Listen(*water);

    auto* wall = GameObject::Create("wall");  // a static collider inside the water: no report
    wall->transform().SetPosition({10, -2, 0});
    wall->AddComponent<engine::BoxCollider>();
    Listen(*wall);

    Rigidbody* boat = DynamicBox("boat", {0, 2, 0});
    boat->SetIsKinematic(true);
    Listen(boat->gameObject());

    // A detector on the camera: a trigger without a body, moved by hand.
    GameObject* detector = TriggerVolume("detector", {-10, 5, 0}, {0.5f, 0.5f, 0.5f});
    Listen(*detector);
    Step(2);
    EXPECT_TRUE(log.lines.empty());

    // The boat is moved through its body and the detector through its transform; both ways of
    // moving must lead to an enter.
    boat->MovePosition({0, -1, 0});
    detector->transform().SetPosition({-10, -1, 0});
    Step(2);
    EXPECT_EQ(log.lines, (Lines{"water.TriggerEnter(boat)", "boat.TriggerEnter(water)",
                                "water.TriggerEnter(detector)", "detector.TriggerEnter(water)"}));
}

// Triggers at rest are left alone by the step (static ones, and those on a sleeping body); their
// overlaps stand, new ones are found, and anything that moves still meets them.
TEST_F(ContactTest, TriggersAtRestKeepTheirOverlapsAndStillMeetWhatMoves) {
    Ground(0);
    TriggerVolume("pool", {0, -5, 0}, {20, 10, 20});
    GameObject* spring = TriggerVolume("spring", {5, -5, 0}, {4, 4, 4});  // made inside the pool
    ContactLog* springLog = Listen(*spring);
    Rigidbody* crate = DynamicBox("crate", {30, 0.5f, 0});
    GameObject* sensor = TriggerVolume("sensor", {30, 1.5f, 0}, {1, 1, 1});
    // As a child of the crate the sensor belongs to its body: it goes to rest along with it and
    // does not report the crate itself.
    sensor->transform().SetParent(&crate->transform());
    Listen(*sensor);
    // Long enough for the crate to fall asleep, which the next line makes sure of, since the rest
    // of the test depends on it.
    Step(150);
    ASSERT_TRUE(crate->IsSleeping());
    // The pool has no listener, so one line appears for the pair and not two.
    EXPECT_EQ(log.lines, (Lines{"spring.TriggerEnter(pool)"}));
    const int stays = springLog->stays;
    Step(5);
    EXPECT_EQ(springLog->stays, stays + 5) << "an overlap of two resting triggers stands";

    // A ball rolls through the sleeping crate's sensor; the spring is moved out of the pool by hand.
    log.lines.clear();
    // The ball flies level at y = 1.5 with radius 0.2. It stays above the crate, whose top is at y
    // = 1, and so crosses the sensor without touching the crate.
    Rigidbody* ball = DynamicSphere("ball", {30, 1.5f, -3}, 0.2f);
    ball->SetUseGravity(false);
    ball->SetVelocity({0, 0, 10});
    // The pool ends at x = 10, so at x = 40 the spring is well outside it.
    spring->transform().SetPosition({40, -5, 0});
    Step(30);
    EXPECT_EQ(log.lines,
              (Lines{"spring.TriggerExit(pool)", "sensor.TriggerEnter(ball)", "sensor.TriggerExit(ball)"}));
}

TEST_F(ContactTest, LeavingTheWorldInsideATriggerRaisesItsExit) {
    GameObject* zone = TriggerVolume("zone", {0, 0, 0}, {10, 10, 10});
    Listen(*zone);
    auto makeInside = [&](const std::string& name, float x) {
        Rigidbody* body = DynamicSphere(name, {x, 0, 0});
        // Without gravity the bodies stay where they are put, so nothing but the changes below can
        // end an overlap.
        body->SetUseGravity(false);
        Listen(body->gameObject());
        return body;
    };
    // The spheres stand 3 apart with a radius of 0.5, so they do not touch one another and the log
    // holds trigger events alone.
    Rigidbody* a = makeInside("a", -3);
    Rigidbody* b = makeInside("b", 0);
    Rigidbody* c = makeInside("c", 3);
    Step();
    // Three bodies, each with one line from its own side and one from the zone's.
    ASSERT_EQ(log.lines.size(), 6u);

    log.Clear();
    a->GetComponent<Collider>()->SetEnabled(false);
    // No step comes between: the exits are raised while the collider is being disabled. The same
    // holds below for deactivating the object and for Destroy.
    EXPECT_EQ(log.lines, (Lines{"zone.TriggerExit(a)", "a.TriggerExit(zone)"}));

    log.Clear();
    b->gameObject().SetActive(false);
    EXPECT_EQ(log.lines, (Lines{"zone.TriggerExit(b)", "b.TriggerExit(zone)"}));

    log.Clear();
    engine::Destroy(&c->gameObject());
    EXPECT_EQ(log.lines, (Lines{"zone.TriggerExit(c)", "c.TriggerExit(zone)"}));

    // Back inside: entered again; then the zone itself goes.
    log.Clear();
    a->GetComponent<Collider>()->SetEnabled(true);
    // Unlike the exit, the new enter needs a step, in which the overlap is found again.
    Step();
    EXPECT_EQ(log.lines, (Lines{"zone.TriggerEnter(a)", "a.TriggerEnter(zone)"}));
    log.Clear();
    zone->SetActive(false);
    EXPECT_EQ(log.lines, (Lines{"zone.TriggerExit(a)", "a.TriggerExit(zone)"}));
    Step(3);
    // Later steps must not report the same exits again, so the two lines from above are still all
    // there is.
    EXPECT_EQ(log.lines.size(), 2u);  // nothing more
}

TEST_F(ContactTest, IgnoredLayerPairsNeitherCollideNorReport) {
    constexpr int kBike = 8, kProps = 9;
    GameObject* ground = Ground(0);
    ground->SetLayer(kProps);
    Listen(*ground);
    Rigidbody* bike = DynamicSphere("bike", {0, 1, 0});
    bike->gameObject().SetLayer(kBike);
    engine::Physics::IgnoreLayerCollision(kBike, kProps);
    // Asked with the layers the other way round, because the setting holds for the pair and not
    // for an order.
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(kProps, kBike));
    Step(30);
    EXPECT_LT(bike->position().y, 0);
    EXPECT_TRUE(log.lines.empty());

    // Allowed again: the pair is found afresh.
    bike->SetPosition({0, 1, 0});
    bike->SetVelocity(Vector3::zero);
    engine::Physics::IgnoreLayerCollision(kBike, kProps, false);
    Step(60);
    EXPECT_NEAR(bike->position().y, 0.5f, 0.02f);
    // The ground alone has a listener, so the bike's side adds no line.
    EXPECT_EQ(log.lines, (Lines{"Ground.CollisionEnter(bike)"}));
}

}  // namespace
