#include "platform/physics/WheelSolver.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "platform/engine/GameObject.h"
#include "platform/physics/DebugDraw.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace engine {
namespace {

constexpr int kMaxWheels = 16;
// Sequential-impulse passes over the wheels of a body: brakes, rolling grip and side grip.
constexpr int kIterations = 8;
// Slips are measured against at least this speed, so that a wheel at walking pace or at rest
// reports a finite slip.
constexpr float kSlipSpeedFloor = 0.5f;

struct WheelState {
    WheelCollider* wheel = nullptr;
    Vector3 up, top;
    bool grounded = false;
    btVector3 point;  // where the suspension and tyre forces act
    btVector3 forwardDir, sidewaysDir;
    btRigidBody* ground = nullptr;              // a dynamic ground body takes the reactions
    const btRigidBody* groundMotion = nullptr;  // any moving ground (kinematic too)
    float inertia = 1;
    float suspensionForce = 0;
    float maxRolling = 0, maxSideways = 0;  // impulse limits for this step
    float rollingMass = 0, sidewaysMass = 0;
    float freeSpin = 0;               // spin after motor and bearing, before brake and tyre
    float rolling = 0, sideways = 0;  // accumulated tyre impulses
};

btVector3 GroundVelocity(const WheelState& s) {
    if (!s.groundMotion) return btVector3(0, 0, 0);
    return s.groundMotion->getVelocityInLocalPoint(s.point - s.groundMotion->getCenterOfMassPosition());
}

void ApplyImpulse(btRigidBody& body, WheelState& s, const btVector3& impulse) {
    body.applyImpulse(impulse, s.point - body.getCenterOfMassPosition());
    if (!s.ground) return;
    s.ground->applyImpulse(-impulse, s.point - s.ground->getCenterOfMassPosition());
    // No contact of Bullet's own links the two, so it would not wake it.
    static_cast<Rigidbody*>(s.ground->getUserPointer())->WakeUp();
}

float Denominator(const btRigidBody& body, const WheelState& s, const btVector3& direction) {
    float k = body.computeImpulseDenominator(s.point, direction);
    if (s.ground) k += s.ground->computeImpulseDenominator(s.point, direction);
    return k;
}

}  // namespace

bool WheelSolver::InputsChanged(const Rigidbody& body) {
    for (const WheelCollider* wheel : body.wheels_) {
        if (!wheel->isActiveAndEnabled()) continue;
        if (wheel->motorTorque != 0 || wheel->brakeTorque != wheel->lastBrake_ ||
            wheel->steerAngle != wheel->lastSteer_)
            return true;
    }
    return false;
}

void WheelSolver::Step(Rigidbody& body, float step, const PhysicsWorld& world) {
    if (body.isKinematic_ || body.wheels_.empty()) return;
    btRigidBody& rb = body.native();
    // A parked body sleeps with its wheels; driving, or a change of brakes or steering, wakes it.
    const bool driven = InputsChanged(body);
    for (WheelCollider* wheel : body.wheels_) {
        if (!wheel->isActiveAndEnabled()) continue;
        wheel->lastBrake_ = wheel->brakeTorque;
        wheel->lastSteer_ = wheel->steerAngle;
    }
    if (body.IsSleeping()) {
        if (!driven) return;  // it keeps its last ground state
        body.WakeUp();
    }

    // The wheel objects sit where the body is rendered; the simulation needs them where it really is.
    const Transform& bodyTransform = body.transform();
    const Pose rendered{bodyTransform.position(), bodyTransform.rotation()};
    const Pose toSimulated = body.ObjectPose() * rendered.Inverse();

    // What gravity and the forces applied so far will add during the step: the tyres hold against it.
    const btVector3 predictedLinear =
        (rb.getGravity() * rb.getLinearFactor() + rb.getTotalForce() * rb.getInvMass()) * step;
    const btVector3 predictedAngular = rb.getInvInertiaTensorWorld() * rb.getTotalTorque() * step;
    auto predictedVelocity = [&](const WheelState& s) {
        const btVector3 arm = s.point - rb.getCenterOfMassPosition();
        return rb.getVelocityInLocalPoint(arm) + predictedLinear + predictedAngular.cross(arm) -
               GroundVelocity(s);
    };

    // The weight each enabled wheel carries when its spring holds a share of the sprung mass.
    int enabledWheels = 0;
    for (const WheelCollider* wheel : body.wheels_) enabledWheels += wheel->isActiveAndEnabled() ? 1 : 0;
    const float sprungShare = enabledWheels > 0 ? body.mass() * rb.getGravity().length() *
                                                      rb.getLinearFactor().getY() / enabledWheels
                                                : 0;

    WheelState states[kMaxWheels];
    int count = 0;
    for (WheelCollider* wheel : body.wheels_) {
        if (!wheel->isActiveAndEnabled() || count == kMaxWheels) continue;
        WheelState& s = states[count++];
        s.wheel = wheel;
        const Transform& wt = wheel->transform();
        const Pose pose = toSimulated * Pose{wt.position(), wt.rotation()};
        s.up = pose.rotation * Vector3::up;
        s.top = pose.TransformPoint(Vector3::Scale(wheel->center, wt.lossyScale()));
        const Vector3 forward =
            pose.rotation * (Quaternion::AngleAxis(wheel->steerAngle, Vector3::up) * Vector3::forward);
        const float radius = Mathf::Max(wheel->radius, 0.01f);
        const float travel = Mathf::Max(wheel->suspensionDistance, 0.0f);
        s.inertia = Mathf::Max(0.5f * wheel->mass * radius * radius, 1e-4f);

        const QueryFilter filter{world.CollisionMaskOf(wheel->gameObject().layer()), false, &body};
        RaycastHit hit;
        wheel->grounded_ = CastRay(world, s.top, -s.up, travel + radius, filter, {&hit, 1}) == 1;
        wheel->extensionKnown_ = true;
        if (!wheel->grounded_) {
            wheel->extension_ = travel;
            wheel->hit_ = {};
        } else {
            const float extension = Mathf::Min(hit.distance - radius, travel);
            const float compression = travel - extension;  // beyond the travel when the wheel bottoms out
            wheel->extension_ = Mathf::Max(extension, 0.0f);
            s.grounded = true;
            s.point = ToBullet(s.top - s.up * (extension + radius - wheel->forceAppPointDistance));
            if (Rigidbody* groundBody = hit.rigidbody()) {
                s.groundMotion = &groundBody->native();
                if (!groundBody->isKinematic()) s.ground = &groundBody->native();
            }

            // Suspension: spring about the rest compression, damper on the compression speed.
            const btVector3 up = ToBullet(s.up);
            const float compressionSpeed =
                -(rb.getVelocityInLocalPoint(s.point - rb.getCenterOfMassPosition()) - GroundVelocity(s))
                     .dot(up);
            const WheelCollider::Spring& spring = wheel->suspensionSpring;
            const float target = Mathf::Clamp01(spring.targetPosition);
            const float rest = (spring.targetIsCompression ? target : 1.0f - target) * travel;
            const float preload = spring.carriesSprungMass ? sprungShare : 0.0f;
            s.suspensionForce = Mathf::Max(
                0.0f, preload + spring.spring * (compression - rest) + spring.damper * compressionSpeed);
            ApplyImpulse(rb, s, up * (s.suspensionForce * step));
            if (compression >= travel) {
                // Bottomed out: the wheel is a rigid stop against further compression.
                const float closing =
                    (rb.getVelocityInLocalPoint(s.point - rb.getCenterOfMassPosition()) - GroundVelocity(s))
                        .dot(up);
                if (closing < 0) ApplyImpulse(rb, s, up * (-closing / Denominator(rb, s, up)));
            }

            // The ground frame: rolling direction and side, along the ground.
            const Vector3 normal = hit.normal;
            const Vector3 rolling = (forward - normal * Vector3::Dot(forward, normal)).normalized();
            const Vector3 side = Vector3::Cross(normal, rolling);
            s.forwardDir = ToBullet(rolling);
            s.sidewaysDir = ToBullet(side);
            const float load = s.suspensionForce * Mathf::Max(0.0f, Vector3::Dot(s.up, normal));

            WheelCollider::Hit& record = wheel->hit_;
            const bool wasGrounded = record.collider != nullptr;
            record.point = hit.point;
            record.normal = normal;
            record.forwardDir = rolling;
            record.sidewaysDir = side;
            record.force = s.suspensionForce;
            record.collider = hit.collider;
            if (rolling == Vector3::zero) {
                s.grounded = false;  // the wheel stands on its face against a wall: no grip
            } else {
                // Up to its peak the tyre grips; once it slides, the curve at that slip says how hard.
                const float forwardSlip = wasGrounded ? record.forwardSlip : 0;
                const float sidewaysSlip = wasGrounded ? record.sidewaysSlip : 0;
                const WheelCollider::FrictionCurve& along = wheel->forwardFriction;
                const WheelCollider::FrictionCurve& across = wheel->sidewaysFriction;
                s.maxRolling =
                    load * along.Evaluate(Mathf::Max(Mathf::Abs(forwardSlip), along.extremumSlip)) * step;
                s.maxSideways =
                    load * across.Evaluate(Mathf::Max(Mathf::Abs(sidewaysSlip), across.extremumSlip)) * step;
                s.rollingMass = 1.0f / Denominator(rb, s, s.forwardDir);
                s.sidewaysMass = 1.0f / Denominator(rb, s, s.sidewaysDir);
            }
        }

        // Spin: motor torque, then the bearing's damping; in the air the brake acts on the spin alone.
        float& spin = wheel->angularVelocity_;
        spin += wheel->motorTorque * step / s.inertia;
        spin /= 1.0f + Mathf::Max(0.0f, wheel->wheelDampingRate) * step / s.inertia;
        if (!s.grounded) {
            const float brake = Mathf::Max(0.0f, wheel->brakeTorque) * step / s.inertia;
            spin = Mathf::MoveTowards(spin, 0.0f, brake);
        }
        s.freeSpin = spin;
    }

    // Sequential impulses over the grounded wheels. Along the road each wheel solves its brake and its
    // tyre together (a light wheel between a heavy body and its brake would otherwise take many
    // passes to settle); across the road the tyre alone holds the body.
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        for (int i = 0; i < count; ++i) {
            WheelState& s = states[i];
            if (!s.grounded) continue;
            WheelCollider& wheel = *s.wheel;
            const float radius = Mathf::Max(wheel.radius, 0.01f);
            const float brakeLimit = Mathf::Max(0.0f, wheel.brakeTorque) * step;
            const float ground = predictedVelocity(s).dot(s.forwardDir);

            // First as if the brake held the wheel still: the tyre stops the contact sliding.
            float rolling = Mathf::Clamp(s.rolling - ground * s.rollingMass, -s.maxRolling, s.maxRolling);
            float braking = rolling * radius - s.freeSpin * s.inertia;
            if (Mathf::Abs(braking) > brakeLimit) {
                // The brake slips at its limit; the tyre matches the rim speed to the ground.
                braking = Mathf::Clamp(braking, -brakeLimit, brakeLimit);
                const float rim = (s.freeSpin + braking / s.inertia) * radius;
                rolling = (rim - ground + s.rolling / s.rollingMass) /
                          (1.0f / s.rollingMass + radius * radius / s.inertia);
                rolling = Mathf::Clamp(rolling, -s.maxRolling, s.maxRolling);
            }
            ApplyImpulse(rb, s, s.forwardDir * (rolling - s.rolling));
            s.rolling = rolling;
            wheel.angularVelocity_ = s.freeSpin + (braking - rolling * radius) / s.inertia;

            const float sideSpeed = predictedVelocity(s).dot(s.sidewaysDir);
            const float sideways =
                Mathf::Clamp(s.sideways - sideSpeed * s.sidewaysMass, -s.maxSideways, s.maxSideways);
            ApplyImpulse(rb, s, s.sidewaysDir * (sideways - s.sideways));
            s.sideways = sideways;
        }
    }

    DebugDraw* draw = world.debugDraw;
    for (int i = 0; i < count; ++i) {
        WheelState& s = states[i];
        WheelCollider& wheel = *s.wheel;
        if (s.grounded) {
            // How far the tyre still slides once the step's grip is spent.
            const btVector3 v = predictedVelocity(s);
            const float along = v.dot(s.forwardDir);
            const float reference = Mathf::Max(Mathf::Abs(along), kSlipSpeedFloor);
            wheel.hit_.forwardSlip =
                (along - wheel.angularVelocity_ * Mathf::Max(wheel.radius, 0.01f)) / reference;
            wheel.hit_.sidewaysSlip = v.dot(s.sidewaysDir) / reference;
        }
        wheel.spinAngle_ =
            Mathf::Repeat(wheel.spinAngle_ + wheel.angularVelocity_ * step * Mathf::Rad2Deg, 360.0f);
        if (!draw || !draw->Wants(DebugDraw::WheelHits)) continue;
        const Vector3 bottom = s.top - s.up * (wheel.extension_ + wheel.radius);
        draw->Line(s.top, bottom, wheel.grounded_ ? Color::green : Color::red);
        if (!s.grounded) continue;
        const Vector3 at = FromBullet(s.point);
        draw->Cross(at, 0.15f, Color::yellow);
        const float scale = 1.0f / Mathf::Max(1.0f, s.suspensionForce);
        draw->Line(at,
                   at + (FromBullet(s.forwardDir) * s.rolling + FromBullet(s.sidewaysDir) * s.sideways) *
                            (scale / step),
                   Color::cyan);
    }
}

}  // namespace engine
