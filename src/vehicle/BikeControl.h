// The playable bike's controller: reads the rider's inputs and runs the engine with its efficiency
// table, the gearbox, the handlebar and the lean, the wheelie and mid-air pitch, the rear-grip divisor
// of power slides, the nitro boost, the wheels' particles, sounds and visual suspension, the extra air
// gravity, the attitude crash test and the world wrap.
//
// Work per frame is constant and allocation-free once each wheel has touched the ground once (its
// wheel-particle object is made then and reused).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/VehicleData.h"

namespace engine {
class AudioClip;
class AudioSource;
class ParticleSystem;
class Prefab;
class Rigidbody;
}  // namespace engine

class BikeAnimation;
class WheelSkidmarks;

class BikeControl : public engine::Component {
public:
    // ---- records
    struct ConnectWheel {
        engine::Handle<engine::Transform> WheelFront, WheelBack, AxleFront, AxleBack;
    };
    struct WheelSetting {
        float Radius = 0.3f;
        float Weight = 1000;
        float Distance = 0.2f;  // half the axle travel
    };
    struct BikeWheel {
        ConnectWheel Wheels;
        WheelSetting Setting;
    };
    struct BikeSound {
        engine::Handle<engine::AudioSource> IdleEngine, LowEngine, HighEngine, LowCrash, Nitro, SwitchGear;
    };
    struct BikeParticle {
        const engine::Prefab* BrakeParticleTemplate = nullptr;                  // the wheel particle object
        engine::Handle<engine::ParticleSystem> ShiftParticle1, ShiftParticle2;  // nitro exhausts
    };
    // What a ground surface (by tag) does to the wheels riding on it.
    struct HitGround {
        std::string Tag = "street";
        bool Grounded = false;  // this surface throws wheel particles while riding
        std::shared_ptr<const engine::AudioClip> BrakeSound, GroundSound;
        engine::Color BrakeColor = engine::Color::white;
    };
    struct WheelComponent {
        engine::Handle<engine::Transform> Wheel;  // the visual wheel
        engine::Handle<engine::Transform> Axle;
        engine::Handle<engine::WheelCollider> Collider;
        engine::Handle<WheelSkidmarks> SelfWheelSkidmarks;  // drive wheel only
        engine::Vector3 StartPos;                           // axle local position at creation
        float Rotation = 0;                                 // visual spin, degrees
        float MaxSteer = 0;
        bool Drive = false;
        float PosY = 0;
    };
    struct BikeSetting {
        bool ShowNormalGizmos = false;
        std::vector<HitGround> HitGroundData;
        engine::Handle<engine::Transform> MainBody, BikeSteer;
        float MaxWheelie = 0.4f;
        float SpeedWheelie = 30;
        float SlipBrake = 3;
        float Springs = 3500;
        float Dampers = 4000;
        float BikePower = 120;
        float ShiftPower = 150;
        float BrakePower = 8000;
        engine::Vector3 ShiftCenter{0, -0.6f, 0};  // centre of mass
        float MaxSteerAngle = 30;
        float MaxTurn = 1.5f;
        float ShiftDownRPM = 1500;
        float ShiftUpRPM = 4000;
        float IdleRPM = 700;
        float Stiffness = 1;
        bool AutomaticGear = true;
        std::vector<float> Gears{-10, 9, 6, 4.5f, 3, 2.5f};  // index 0 is reverse
        float LimitBackwardSpeed = 60;
        float LimitForwardSpeed = 220;
    };

    static constexpr std::array<float, 21> EfficiencyTable{0.6f,  0.65f, 0.7f,  0.75f, 0.8f, 0.85f, 0.9f,
                                                           1.0f,  1.0f,  0.95f, 0.8f,  0.7f, 0.6f,  0.5f,
                                                           0.45f, 0.4f,  0.35f, 0.3f,  0.2f, 0.1f,  0.05f};
    static constexpr float EfficiencyTableStep = 250;
    static constexpr float MaxRPM = 5500;
    static constexpr float LimiterRPM = 5200;

    BikeWheel BikeWheels;
    BikeSound BikeSounds;
    BikeParticle BikeParticles;
    BikeSetting BikeSettings;
    VehicleData bikeData;

    // ---- published state
    bool Grounded = false;
    bool Crashed = false;
    float Steer = 0;  // -1..1
    bool Braking = false;
    bool Backwards = false;
    float Steer2 = 0;  // handlebar angle
    float CurTorque = 0;
    float PowerShift = 0;  // nitro reserve 0..100
    bool UsingNitro = false;
    float Speed = 0;      // mph, never negative
    int CurrentGear = 0;  // 0 = reverse
    bool NeutralGear = false;
    float MotorRPM = 0;
    engine::Handle<BikeAnimation> bikeAnimation;
    // Set by the crash trigger while the body touches world geometry.
    bool BikeTouchingGround = false;

    // ---- operations
    void ShiftUp();
    void ShiftDown();
    // Zero linear and angular velocity and no drag.
    void StopMoving();
    // Maps an angle into (-180, 180].
    static float FixDegrees(float angle);
    // The world was re-centred by `offset` after the bike itself moved: a thrown rider moves along and
    // the skid-mark chains break.
    void OnSeamlessTeleport(engine::Vector3 offset);

    // ---- read by the interface and the trace
    float wheelie() const { return Wheelie; }
    float slip() const { return Slip; }
    float acceleration() const { return Acceleration; }
    float motorRotation() const { return MotorRotation; }
    float bikeTiltControl() const { return BikeTiltControl; }
    float timeOffGround() const { return TimeOffGround; }
    const std::vector<WheelComponent>& wheels() const { return Wheels; }
    engine::Rigidbody* selfRigidbody() const { return SelfRigidbody.get(); }
    // The wheel-particle object of a wheel (null until that wheel first touched the ground).
    engine::GameObject* wheelParticle(int wheelIndex) const;

    void OnCollisionEnter(const engine::Collision& collision) override;

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    struct WheelParticleSlot {
        engine::Handle<engine::GameObject> Object;
        engine::Handle<engine::ParticleSystem> Particles;
        engine::Handle<engine::AudioSource> Sound;
    };
    struct FrameInput {
        float accel = 0, handbrake = 0, turn = 0, wheelie = 0, nitro = 0;
    };

    // ---- creation
    WheelComponent SetWheelComponent(engine::Transform& wheel, engine::Transform* axle, float maxSteer,
                                     bool drive);
    void ConfigureCollider(engine::WheelCollider& collider) const;

    // ---- frame steps
    void WrapAroundWorld();
    void UpdateHandlebarAndLean(float dt);
    FrameInput ReadInputs() const;
    void LeanAndSelfRight(float dt);
    void ApplyThrottleAndBrake(const FrameInput& input);
    void WheelieAndAirPitch(const FrameInput& input, float dt);
    void CrashTest();
    void AutomaticGearbox();
    void Reverse();
    void EngineSound(float dt);

    // ---- physics steps
    void UpdateCenterOfMass();
    void StepWheel(int index, WheelComponent& wheel, float dt, float& rpmSum, int& drivenWheels);
    void BrakesAndGrip(WheelComponent& wheel);
    void StepNitro(float dt);
    void WheelParticles(int index, const WheelComponent& wheel, const engine::WheelCollider::Hit& hit,
                        bool rear);
    WheelParticleSlot& ParticleSlot(int index, const WheelComponent& wheel);
    void StopWheelParticles(int index, float dt);
    void ApplyTorques();

    bool Paused() const;
    bool GroundedOrTouching() const { return Grounded || BikeTouchingGround; }
    float GearRatio() const;
    bool AnyColliderGrounded() const;

    // ---- internal state
    std::array<WheelParticleSlot, 4> ActiveParticles;
    engine::Quaternion SteerRotation;  // handlebar rest rotation
    float MotorRotation = 0;           // target lean
    float Slip = 1;                    // rear grip divisor, 1 = full grip
    float Acceleration = 0;            // effective throttle -1..1
    bool ShiftMotor = false;           // nitro allowed
    float ShiftDelay = 0;
    float Pitch = 0;
    float PitchDelay = 0;
    float ShiftTime = 0;
    float WantedRPM = 0;
    float WheelRotation = 0;
    engine::Handle<engine::Rigidbody> SelfRigidbody;
    float Wheelie = 0;  // current wheelie angle
    float BikeTiltControl = 0;
    float ActiveBikeTiltControl = 0;
    engine::Quaternion DeltaRotation1;
    std::vector<WheelComponent> Wheels;  // front first
    float TimeOffGround = 0;
};
