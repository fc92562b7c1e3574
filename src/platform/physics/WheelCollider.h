// The wheel collider: a suspension and tyre model for cars and bikes, on casts rather than shapes.
//
// The wheel hangs below its object (at `center`) along the object's down axis, up to
// `suspensionDistance` plus its radius. Each step it casts for the ground; on contact a spring and
// damper push the body up, and the tyre pushes it along the ground within the grip that the
// friction curves give for the current slip. Motor and brake torques drive the wheel's spin. The
// equations are written out in docs/physics.md. The wheel needs a (non-kinematic) Rigidbody on its
// object or a parent; it never takes part in contacts or casts itself.
#pragma once

#include <string>

#include "platform/physics/Collider.h"

namespace engine {

class WheelCollider final : public Collider {
public:
    // Grip as a function of slip: a rise from 0 to the extremum (value at extremumSlip, flat there),
    // then an S-shaped fall or rise to the asymptote, flat beyond. An asymptote slip below the
    // extremum slip is accepted: the transition then spans the distance between the two slips.
    struct FrictionCurve {
        float extremumSlip = 1;
        float extremumValue = 1;
        float asymptoteSlip = 2;
        float asymptoteValue = 0.5f;
        float stiffness = 1;  // multiplies the whole curve

        // Grip coefficient (a fraction of the tyre load) at a slip of either sign.
        float Evaluate(float slip) const;
    };

    struct Spring {
        float spring = 35000;  // N/m
        float damper = 4500;   // N/(m/s)
        // Rest position along the travel: 0 fully compressed, 1 fully extended (or the other way round
        // with targetIsCompression).
        float targetPosition = 0.5f;
        // targetPosition counts from full extension (0) to full compression (1), as tunings made for
        // sprung-mass suspensions give it.
        bool targetIsCompression = false;
        // The spring also carries the wheel's share of the body's weight (the body's mass times gravity,
        // shared by its enabled wheels), so the wheel rests at the target position whatever the
        // stiffness; the stiffness then only says how hard it pushes back from there.
        bool carriesSprungMass = false;
    };

    struct Hit {
        Vector3 point;                 // where the wheel touches the ground
        Vector3 normal;                // of the ground there
        Vector3 forwardDir;            // rolling direction along the ground
        Vector3 sidewaysDir;           // to the wheel's right along the ground
        float force = 0;               // suspension force (N)
        float forwardSlip = 0;         // (ground speed - rim speed) / speed: braking positive
        float sidewaysSlip = 0;        // sideways speed / rolling speed
        Collider* collider = nullptr;  // the ground; valid while it lives

        const std::string& tag() const;
    };

    // ---- geometry and mass
    Vector3 center;
    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    // Height above the wheel's contact at rest where suspension and tyre forces act.
    float forceAppPointDistance = 0;
    float mass = 20;                 // of the wheel alone: its spin inertia is mass * radius^2 / 2
    float wheelDampingRate = 0.25f;  // N*m*s: spin lost to bearing friction

    // ---- suspension and tyre
    Spring suspensionSpring;
    FrictionCurve forwardFriction{0.4f, 1, 0.8f, 0.5f, 1};
    FrictionCurve sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};

    // ---- driving (set every step by the game)
    float motorTorque = 0;  // N*m, positive forwards
    float brakeTorque = 0;  // N*m, always opposes the spin
    float steerAngle = 0;   // degrees about the object's up axis, positive to the right

    // ---- state
    float rpm() const;
    bool isGrounded() const { return grounded_; }
    // False (and the hit untouched) while the wheel is in the air or disabled.
    bool GetGroundHit(Hit& hit) const;
    // Where the visual wheel belongs: centre, and the rotation with steering and spin.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

protected:
    void OnDisable() override;
    std::unique_ptr<btCollisionShape> CreateShape(Vector3) const override;
    float Volume(Vector3) const override { return 0; }

private:
    friend class WheelSolver;

    float angularVelocity_ = 0;  // rad/s, positive rolling forwards
    float spinAngle_ = 0;        // degrees, for the visual pose
    float extension_ = 0;        // current suspension length (0 = fully compressed)
    bool extensionKnown_ = false;
    bool grounded_ = false;
    Hit hit_;
    float lastBrake_ = 0, lastSteer_ = 0;  // inputs of the last step, to wake a parked body
};

}  // namespace engine
