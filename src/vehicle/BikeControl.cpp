/*
 * Simulates a two-wheeled bike in two loops. Update wraps the position around the map and turns
 * input into steering, throttle, braking, lean, wheelie, gear and engine sound. FixedUpdate
 * measures Speed, steps each wheel through brakes, grip, nitro and ground contact, derives
 * MotorRPM from the driven wheel and then applies torque. The loops talk through fields, so a
 * physics step works with the input of the latest frame. Awake builds the wheels once, front
 * before rear, and their order is also the index of the particle slots. While Crashed is set,
 * input has no effect.
 */
#include "vehicle/BikeControl.h"

#include <cmath>

#include "core/GameManager.h"
#include "core/InputManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/Prefab.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/BikeAnimation.h"
#include "vehicle/WheelSkidmarks.h"

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Clamp;
using engine::Mathf::Clamp01;
using engine::Mathf::MoveTowards;

namespace {

// Speed is kept in miles per hour, and so are the speed thresholds in this class: 10 m/s gives
// about 22.4.
constexpr float MphPerMetrePerSecond = 2.23694f;
// Lean and self-righting corrections smaller than this are not applied: they could not be seen, and a
// bike standing upright is left still, so that its body can fall asleep.
constexpr float NegligibleLeanDegrees = 1e-3f;

// v += (target - v) * clamp01(rate * dt), kept in a source's 0..1; silent while paused.
void FadeVolume(engine::AudioSource& source, float target, float rate, float dt, bool paused) {
    if (paused) {
        source.volume = 0;
        return;
    }
    // With a rate of 5 and a dt of 0.02 a tenth of the remaining gap is closed per call. The outer
    // clamp matters because callers may pass a target below 0.
    source.volume = Clamp01(source.volume + (target - source.volume) * Clamp01(rate * dt));
}

void EnsurePlaying(engine::AudioSource& source) {
    if (!source.isPlaying()) source.Play();
}

}  // namespace

// ---- creation ------------------------------------------------------------------------------------

void BikeControl::Awake() {
    // A manual gearbox starts in neutral. With an automatic one the flag stays false, as the shift
    // methods change it only in their manual branches.
    NeutralGear = !BikeSettings.AutomaticGear;
    SelfRigidbody = GetComponent<engine::Rigidbody>();
    CurTorque = BikeSettings.BikePower;
    // The handlebar's rest pose; later steering is applied on top of it, so the model's own tilt
    // is kept.
    if (engine::Transform* steer = BikeSettings.BikeSteer.get()) SteerRotation = steer->localRotation();

    const ConnectWheel& connect = BikeWheels.Wheels;
    Wheels.clear();
    Wheels.reserve(2);
    // The front wheel goes in first because the handlebar follows Wheels[0]. If only a rear wheel
    // exists, its steering limit of 0 keeps the bar straight.
    if (connect.WheelFront)
        Wheels.push_back(SetWheelComponent(*connect.WheelFront, connect.AxleFront.get(),
                                           BikeSettings.MaxSteerAngle, false));
    if (connect.WheelBack)
        Wheels.push_back(SetWheelComponent(*connect.WheelBack, connect.AxleBack.get(), 0, true));
    for (WheelComponent& wheel : Wheels) {
        engine::Transform& holder = wheel.Collider->transform();
        const Vector3 local = holder.localPosition();
        // Puts the collider on the bike's centre line, so a wheel model set slightly to one side
        // does not make the bike pull or tip.
        holder.SetLocalPosition({0, local.y, local.z});
        ConfigureCollider(*wheel.Collider);
    }
}

BikeControl::WheelComponent BikeControl::SetWheelComponent(engine::Transform& wheel, engine::Transform* axle,
                                                           float maxSteer, bool drive) {
    // The collider hangs under the bike and not under the wheel model, whose visual spin would
    // otherwise turn it.
    auto* holder = engine::GameObject::Create(wheel.gameObject().name + " WheelCollider", &transform());
    holder->SetLayer(gameObject().layer());
    holder->tag = gameObject().tag;
    holder->transform().SetPositionAndRotation(wheel.position(), transform().rotation());

    WheelComponent component;
    component.Wheel = &wheel;
    component.Axle = axle;
    component.Collider = holder->AddComponent<engine::WheelCollider>();
    // Only the driven wheel leaves skidmarks; for the other the handle stays empty and StepWheel
    // tests for that.
    if (drive) component.SelfWheelSkidmarks = holder->AddComponent<WheelSkidmarks>();
    component.StartPos = axle ? axle->localPosition() : Vector3::zero;
    component.PosY = component.StartPos.y;
    component.MaxSteer = maxSteer;
    component.Drive = drive;
    return component;
}

void BikeControl::ConfigureCollider(engine::WheelCollider& collider) const {
    collider.suspensionDistance = 1;
    collider.forceAppPointDistance = 0;
    collider.wheelDampingRate = 1;
    // Tuned for a suspension that rests at its target (nine tenths compressed) under the bike's weight.
    collider.suspensionSpring = {BikeSettings.Springs, BikeSettings.Dampers, 0.9f, true, true};
    collider.radius = BikeWheels.Setting.Radius;
    collider.mass = BikeWheels.Setting.Weight;
    // The last value is the grip. The front wheel keeps it, while StepWheel rewrites the rear
    // wheel's grip in each physics step from Slip.
    collider.forwardFriction = {0.2f, 0.9f, 0.8f, 0.9f, BikeSettings.Stiffness};
    collider.sidewaysFriction = {0.3f, 1, 0.25f, 1, BikeSettings.Stiffness};
}

// ---- operations ----------------------------------------------------------------------------------

void BikeControl::ShiftUp() {
    const float now = engine::Time::timeSinceLevelLoad();
    // ShiftDelay is the level time before which neither shift method acts: 1 s after shifting up,
    // 0.1 s after shifting down.
    if (now < ShiftDelay) return;
    const int topGear = static_cast<int>(BikeSettings.Gears.size()) - 1;
    if (CurrentGear >= topGear) return;
    if (engine::AudioSource* sound = BikeSounds.SwitchGear.get()) sound->Play();
    if (BikeSettings.AutomaticGear || CurrentGear != 0) {
        ++CurrentGear;
    } else {
        // Manual from reverse: reverse -> neutral -> first.
        if (NeutralGear) CurrentGear = 1;
        NeutralGear = !NeutralGear;
    }
    ShiftDelay = now + 1;
    // Counts down by 1 per second in EngineSound, which holds back the high-rev sound until it
    // reaches 0: 1 s after an upshift, 2 s after a downshift.
    ShiftTime = 1;
}

void BikeControl::ShiftDown() {
    const float now = engine::Time::timeSinceLevelLoad();
    if (now < ShiftDelay) return;
    // Gear 0 without the neutral flag is reverse, the lowest position. With the flag set, gear 0
    // is neutral and one more step down remains.
    if (CurrentGear <= 0 && !NeutralGear) return;
    if (engine::AudioSource* sound = BikeSounds.SwitchGear.get()) sound->Play();
    if (BikeSettings.AutomaticGear) {
        --CurrentGear;
    } else if (CurrentGear == 0) {
        NeutralGear = false;  // neutral -> reverse
    } else if (CurrentGear == 1) {
        // From first the gear becomes 0 with the neutral flag set; the next call clears the flag
        // and so reaches reverse.
        if (!NeutralGear) CurrentGear = 0;
        NeutralGear = true;
    } else {
        --CurrentGear;
    }
    ShiftTime = 2;
    ShiftDelay = now + 0.1f;
}

void BikeControl::StopMoving() {
    engine::Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    body->SetVelocity(Vector3::zero);
    body->SetAngularVelocity(Vector3::zero);
    body->SetDrag(0);
}

// Gives the angle a sign, which the lean code needs to know the side: 350 becomes -10 and 190
// becomes -170, while 180 stays 180.
float BikeControl::FixDegrees(float angle) {
    while (angle < 0) angle += 360;
    while (angle > 360) angle -= 360;
    if (angle > 180) angle -= 360;
    return angle;
}

void BikeControl::OnSeamlessTeleport(Vector3 offset) {
    for (WheelComponent& wheel : Wheels)
        if (WheelSkidmarks* marks = wheel.SelfWheelSkidmarks.get()) marks->lastSkidmark = -1;
    // A seated rider is a child of the bike and moves with it. A thrown rider has no parent and
    // has to be shifted by the same offset, or it would stay behind at the other edge of the map.
    BikeAnimation* rider = bikeAnimation.get();
    if (rider && !rider->transform().IsChildOf(transform()))
        rider->transform().SetPosition(rider->transform().position() + offset);
}

// Gives null for an index out of range and also for a wheel that has not touched the ground yet,
// since slots are filled on first contact.
engine::GameObject* BikeControl::wheelParticle(int wheelIndex) const {
    if (wheelIndex < 0 || wheelIndex >= static_cast<int>(ActiveParticles.size())) return nullptr;
    return ActiveParticles[static_cast<size_t>(wheelIndex)].Object.get();
}

void BikeControl::OnCollisionEnter(const engine::Collision& collision) {
    static const int playerLayer = engine::Layers::NameToLayer("Player");
    // The bike's own parts are put on the "Player" layer at assembly, so contacts among them make
    // no crash sound.
    if (!collision.gameObject || collision.gameObject->layer() == playerLayer) return;
    if (engine::AudioSource* sound = BikeSounds.LowCrash.get()) sound->Play();
}

bool BikeControl::Paused() const {
    return GameManager::Instance && GameManager::Instance->IsPaused;
}

// Asks the colliders themselves. Grounded cannot stand in for this: each wheel overwrites it in
// turn, so after a step it tells only about the last wheel.
bool BikeControl::AnyColliderGrounded() const {
    for (const WheelComponent& wheel : Wheels)
        if (wheel.Collider && wheel.Collider->isGrounded()) return true;
    return false;
}

// A gear outside the list uses the nearest end of it; an empty list gives 0 and with it no drive
// torque.
float BikeControl::GearRatio() const {
    const auto& gears = BikeSettings.Gears;
    if (gears.empty()) return 0;
    return gears[static_cast<size_t>(Clamp(CurrentGear, 0, static_cast<int>(gears.size()) - 1))];
}

// ---- each frame ----------------------------------------------------------------------------------

void BikeControl::Update() {
    const float dt = engine::Time::deltaTime();
    WrapAroundWorld();
    UpdateHandlebarAndLean(dt);

    // Both flags are rebuilt in each frame, so releasing a key ends braking or boost without any
    // further handling.
    UsingNitro = false;
    Braking = false;
    const FrameInput input = ReadInputs();

    if (Crashed) {
        if (engine::Transform* body = BikeSettings.MainBody.get())
            body->SetLocalRotation(Quaternion::identity);
        Wheelie = 0;
        BikeTiltControl = 0;
        Steer = 0;
        Acceleration = 0;
        Braking = true;
    } else {
        // Uses the tilt that WheelieAndAirPitch left in the previous frame, as that method runs
        // further down.
        LeanAndSelfRight(dt);
        if (engine::Transform* body = BikeSettings.MainBody.get())
            body->SetLocalRotation(Quaternion::Euler(-Wheelie, 0, 0));
        Steer = MoveTowards(Steer, input.turn, 10 * dt);
        ApplyThrottleAndBrake(input);
        // From 130 upwards the boost is requested without the key; StepNitro still checks gear,
        // charge and speed, and clears the flag when it refuses.
        UsingNitro = Speed >= 130 || input.nitro > 0;
        WheelieAndAirPitch(input, dt);
        CrashTest();
    }

    // The gearbox has to see the throttle before Reverse flips its sign. In the other order,
    // braking into reverse would look like throttle in gear 0 below 5 and shift straight back up
    // to first.
    if (BikeSettings.AutomaticGear) AutomaticGearbox();
    Reverse();
    EngineSound(dt);
}

void BikeControl::WrapAroundWorld() {
    const GameManager* game = GameManager::Instance;
    if (!game || game->mapSize <= 0) return;
    const float size = game->mapSize;
    const float half = size * 0.5f;
    const Vector3 at = transform().position();
    // Each axis wraps on its own by a whole map size: with a size of 1000, x = 501 gets an offset
    // of -1000 and lands at -499. A mapSize of 0 turns wrapping off.
    if (at.x < half && at.x > -half && at.z < half && at.z > -half) return;
    auto offset = [&](float coordinate) {
        return coordinate > half ? -size : coordinate < -half ? size : 0.0f;
    };
    GameManager::Instance->SeamlessTeleport({offset(at.x), 0, offset(at.z)});
}

void BikeControl::UpdateHandlebarAndLean(float dt) {
    const float maxSteer = BikeSettings.MaxSteerAngle;
    // Steer2 is the eased steering in degrees, and MotorRotation is the lean it asks for, growing
    // with speed up to 100. Full steer with a limit of 30, MaxTurn 1.5 and Speed 50 aims at -30 *
    // 1.5 * 0.5 = -22.5 degrees.
    Steer2 = engine::Mathf::LerpAngle(Steer2, -Steer * maxSteer, 10 * dt);
    MotorRotation =
        engine::Mathf::LerpAngle(MotorRotation, Steer2 * BikeSettings.MaxTurn * Clamp01(Speed / 100), 5 * dt);
    engine::Transform* handlebar = BikeSettings.BikeSteer.get();
    // Shows the angle of the front collider, which ApplyTorques has already reduced for speed, so
    // the bar turns as far as the wheel really does.
    if (handlebar && !Wheels.empty() && Wheels[0].Collider)
        handlebar->SetLocalRotation(SteerRotation * Quaternion::Euler(0, Wheels[0].Collider->steerAngle, 0));
}

BikeControl::FrameInput BikeControl::ReadInputs() const {
    FrameInput input;
    InputManager* manager = InputManager::Instance;
    if (!manager) return input;
    input.accel = manager->GetAcceleration(InputManager::MovementType::Both);
    input.handbrake = manager->GetHandbrake();
    input.turn = manager->GetHorizontalTurn(InputManager::MovementType::Both);
    input.wheelie = manager->GetWheelie();
    input.nitro = manager->GetNitro();
    return input;
}

// Leans towards the target lean and rights the body, through the body so the interpolated pose follows.
void BikeControl::LeanAndSelfRight(float dt) {
    engine::Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    const float z = FixDegrees(transform().localEulerAngles().z);
    // The step is the gap to the wanted lean times dt, so the turn slows as the lean is
    // approached. It is applied only on the ground.
    DeltaRotation1 = Quaternion::Euler(0, 0, (MotorRotation - z) * dt);
    const bool onGround = GroundedOrTouching();
    if (onGround) {
        if (engine::Mathf::Abs(MotorRotation - z) >= NegligibleLeanDegrees)
            body->MoveRotation(body->rotation() * DeltaRotation1);
        TimeOffGround = 0;
    } else {
        TimeOffGround += dt;
    }
    ActiveBikeTiltControl = MoveTowards(ActiveBikeTiltControl, BikeTiltControl, 5 * dt);
    // On the ground the roll is pulled towards upright and no pitch is added; in the air it is the
    // other way round. The tilt is in degrees per call, as its dt was multiplied in by
    // WheelieAndAirPitch.
    const float pitch = onGround ? 0 : -ActiveBikeTiltControl;
    const float roll = onGround ? -10 * z * dt : 0;
    if (!onGround || engine::Mathf::Abs(z) >= NegligibleLeanDegrees)
        body->MoveRotation(body->rotation() * Quaternion::Euler(pitch, 0, roll));
}

// The slide matters to BrakesAndGrip, where rear grip falls only when braking and throttle occur
// together. Full brake (-1) with steering at 35 or more sets both, whereas a partial brake input
// gives throttle alone unless the handbrake is on.
void BikeControl::ApplyThrottleAndBrake(const FrameInput& input) {
    Braking = input.handbrake > 0;
    if (input.accel < 0 && input.turn != 0 && Speed >= 35) {
        // Braking into a turn at speed becomes a throttle-on power slide.
        Acceleration = 1;
        if (input.accel == -1) Braking = true;
    } else {
        Acceleration = input.accel;
    }
}

void BikeControl::WheelieAndAirPitch(const FrameInput& input, float dt) {
    const float speedWheelie = BikeSettings.SpeedWheelie;
    if (input.wheelie != 0 && Speed >= 10 && GroundedOrTouching()) {
        // The rise scales with speed: at SpeedWheelie 30 and Speed 50 full input adds 30 degrees
        // per second and reaches a cap of 40 in about 1.3 s. Negative input lowers the front
        // wheel, no further than 0.
        Wheelie =
            Clamp(Wheelie + input.wheelie * speedWheelie * dt * (Speed / 50), 0.0f, BikeSettings.MaxWheelie);
    } else if (input.wheelie != 0) {
        if (Wheelie != 0) {
            // With input held in the air or below 10, an open wheelie has to close before the
            // whole bike may pitch. It closes at 2.6 times SpeedWheelie, so 40 degrees take about
            // half a second at 30.
            Wheelie = MoveTowards(Wheelie, 0, speedWheelie * 2 * dt * 1.3f);
            BikeTiltControl = 0;
            ActiveBikeTiltControl = 0;
        } else {
            // Authority grows with time in the air, up to 300 after 6 s. One second after
            // take-off, full input with a dt of 0.02 gives 1 degree per frame; on the ground
            // TimeOffGround is 0 and so is the tilt.
            BikeTiltControl = dt * input.wheelie * Clamp(TimeOffGround * 50, 0.0f, 300.0f);
        }
    } else if (GroundedOrTouching()) {
        // Reached without wheelie input. In the air none of the branches runs, so the last tilt
        // goes on pitching the bike until it lands or new input comes.
        Wheelie = MoveTowards(Wheelie, 0, speedWheelie * dt);
        BikeTiltControl = 0;
        ActiveBikeTiltControl = 0;
    }
}

// Landing on the roof or a side. The roll window ends at 275, not 270: the test is not symmetric.
void BikeControl::CrashTest() {
    if (!Grounded) return;
    const Vector3 euler = transform().localEulerAngles();
    const bool pitchedOver = euler.x >= 80 && euler.x <= 90;
    const bool rolledOver = euler.z >= 90 && euler.z <= 275;
    if ((pitchedOver || rolledOver) && bikeAnimation) bikeAnimation->DoCrash();
}

// Makes at most one shift per call. The first two tests leave and enter reverse near standstill;
// the last one asks for gear 2 or higher, so that low revs cannot drop first gear into reverse.
void BikeControl::AutomaticGearbox() {
    if (CurrentGear == 0 && Acceleration > 0 && Speed < 5) {
        ShiftUp();
    } else if (CurrentGear == 1 && Acceleration < 0 && Speed < 1) {
        ShiftDown();
    } else if (MotorRPM > BikeSettings.ShiftUpRPM && Acceleration > 0 && Speed > 10 && !Braking) {
        ShiftUp();
    } else if (CurrentGear >= 2 && MotorRPM < BikeSettings.ShiftDownRPM) {
        ShiftDown();
    }
}

void BikeControl::Reverse() {
    // Backwards latches once the bike has nearly stopped and holds while gear 0 is in. A bike
    // still rolling forward in gear 0 therefore does not count as reversing; in another gear the
    // flag is cleared again at once.
    if (Speed < 1) Backwards = true;
    if (CurrentGear == 0 && Backwards) {
        // In reverse the brake input drives backwards, up to the reverse speed.
        if (!BikeSettings.Gears.empty() && Speed < -10 * BikeSettings.Gears[0]) Acceleration = -Acceleration;
    } else if (CurrentGear != 0) {
        Backwards = false;
    }
}

void BikeControl::EngineSound(float dt) {
    const BikeSetting& setting = BikeSettings;
    // With idle at 700 and upshift at 4000, 700 rpm gives 1.2 and 4000 gives 2.2. The floor of 1
    // is met at 40 rpm and below, which the test further down takes as an engine not turning.
    Pitch = Clamp((MotorRPM - setting.IdleRPM) / (setting.ShiftUpRPM - setting.IdleRPM) + 1.2f, 1.0f, 10.0f);
    ShiftTime = MoveTowards(ShiftTime, 0, dt);
    engine::AudioSource* idle = BikeSounds.IdleEngine.get();
    engine::AudioSource* low = BikeSounds.LowEngine.get();
    engine::AudioSource* high = BikeSounds.HighEngine.get();
    const bool paused = Paused();
    if (Pitch != 1 && CurrentGear != 0) {
        // The idle sound thins out as revs rise: its target is 0.6 at pitch 1.2 and reaches 0 at
        // 1.8, about 2680 rpm with those values.
        if (idle) FadeVolume(*idle, 1.8f - Pitch, 5, dt, paused);
        // Rising pitch or throttle selects the high sound, otherwise the low one, and a shift in
        // progress forces the low one. The exact test against 0 works because MoveTowards stops on
        // its target.
        const bool revving = (Pitch > PitchDelay || Acceleration > 0) && ShiftTime == 0;
        if (low) FadeVolume(*low, revving ? 0 : 1, 10, dt, paused);
        if (high) FadeVolume(*high, revving ? 1 : 0, 10, dt, paused);
        if (low) low->pitch = Pitch;
        if (high) high->pitch = Pitch;
        PitchDelay = Pitch;
    } else {
        if (idle) FadeVolume(*idle, 1, 5, dt, paused);
        if (low) FadeVolume(*low, 0.5f, 5, dt, paused);
        if (high) FadeVolume(*high, 0, 5, dt, paused);
    }
}

// ---- each physics step ---------------------------------------------------------------------------

void BikeControl::FixedUpdate() {
    engine::Rigidbody* body = SelfRigidbody.get();
    if (!body) return;
    const float dt = engine::Time::fixedDeltaTime();
    Speed = body->velocity().magnitude() * MphPerMetrePerSecond;
    UpdateCenterOfMass();
    // Approaches Acceleration * MaxRPM by a tenth of the gap per step: full throttle from rest
    // gives 10 % of MaxRPM, then 19 %. BrakesAndGrip resets it to 0 while braking.
    WantedRPM = Acceleration * MaxRPM * 0.1f + WantedRPM * 0.9f;

    float rpmSum = 0;
    int drivenWheels = 0;
    for (size_t i = 0; i < Wheels.size(); ++i)
        StepWheel(static_cast<int>(i), Wheels[i], dt, rpmSum, drivenWheels);

    const float mean = drivenWheels >= 2 ? rpmSum / static_cast<float>(drivenWheels) : rpmSum;
    // Wheel speed times gear ratio is the engine speed aimed at, and 5 % of it enters per step. A
    // wheel at 200 rpm in a gear of ratio 9 pulls MotorRPM towards 1800.
    MotorRPM = MotorRPM * 0.95f + engine::Mathf::Abs(mean * GearRatio()) * 0.05f;
    if (MotorRPM > MaxRPM) MotorRPM = LimiterRPM;  // the rev limiter
    // Runs after the wheels because it needs this step's MotorRPM and WantedRPM, and because its
    // speed limiter must override the brake torque they set.
    ApplyTorques();
}

void BikeControl::UpdateCenterOfMass() {
    engine::Rigidbody& body = *SelfRigidbody;
    if (Crashed) {
        if ((body.centerOfMass() - Vector3::zero).sqrMagnitude() >= 1e-10f) {
            body.SetConstraints(engine::Rigidbody::None);
            body.SetCenterOfMass(Vector3::zero);
        }
    } else if ((body.centerOfMass() - BikeSettings.ShiftCenter).sqrMagnitude() >= 1e-10f) {
        // Undoes the raised centre that StepWheel sets in the air. The tolerance, a distance of
        // 1e-5, avoids setting the body again when nothing has changed.
        body.SetConstraints(engine::Rigidbody::FreezeRotationZ);
        body.SetCenterOfMass(BikeSettings.ShiftCenter);
    }
}

void BikeControl::StepWheel(int index, WheelComponent& wheel, float dt, float& rpmSum, int& drivenWheels) {
    engine::WheelCollider* collider = wheel.Collider.get();
    if (!collider) return;
    const bool rear = wheel.Drive;

    // a. The wheel hangs along world up whatever the bike's lean.
    engine::Transform& holder = collider->transform();
    holder.SetRotation(Quaternion::FromToRotation(holder.up(), Vector3::up) * holder.rotation());

    // b. What the driven wheel tells the engine.
    if (wheel.Drive) {
        const float idle = BikeSettings.IdleRPM;
        // In neutral the revs follow the throttle alone, and when braking in gear 0 or 1 they stay
        // near idle; otherwise the wheel's real rpm counts. Full throttle in neutral reports 1400
        // at an idle of 700, before FixedUpdate applies the gear ratio.
        rpmSum += NeutralGear                    ? idle * 2 * Acceleration
                  : (Braking && CurrentGear < 2) ? Acceleration * idle
                                                 : collider->rpm();
        ++drivenWheels;
    }

    // c. Crashed bikes slide on their bodies.
    collider->SetEnabled(!Crashed);
    if (wheel.Wheel)
        if (auto* visualCollider = wheel.Wheel->gameObject().GetComponent<engine::Collider>())
            visualCollider->SetEnabled(true);

    // d, e. Brakes and the rear grip divisor.
    if (!(Braking && Acceleration >= 0 && !rear)) BrakesAndGrip(wheel);
    if (rear) {
        // Slip divides the grip: 1 leaves it whole, 3 leaves a third, which lets the tail slide
        // out. It must not reach 0.
        const float stiffness = BikeSettings.Stiffness / Slip;
        collider->forwardFriction.stiffness = stiffness;
        collider->sidewaysFriction.stiffness = stiffness;
    }

    // f. The nitro (once per wheel, as tuned).
    StepNitro(dt);

    // g. Visual spin.
    wheel.Rotation = engine::Mathf::Repeat(wheel.Rotation + dt * collider->rpm() * 260 / 60, 360);
    // The model turns more slowly than the collider: 60 rpm shows as 260 degrees per second
    // instead of 360.
    if (wheel.Wheel) wheel.Wheel->SetLocalRotation(Quaternion::Euler(wheel.Rotation, 0, 0));

    // h, i. Ground contact: a front wheel in a wheelie does not count.
    engine::WheelCollider::Hit hit;
    const bool hasHit = collider->GetGroundHit(hit);
    const bool touching = hasHit && (rear || Wheelie == 0);
    engine::Transform* axle = wheel.Axle.get();
    Vector3 axleLocal = axle ? axle->localPosition() : wheel.StartPos;
    if (touching) {
        if (BikeParticles.BrakeParticleTemplate) WheelParticles(index, wheel, hit, rear);
        if (wheel.Wheel) {
            // Measures how far the wheel's lower edge is above the ground along the bike's up
            // axis. A centre 0.35 above the contact with a radius of 0.3 gives 0.05, so the axle
            // drops by that much, within Distance of its rest height.
            const float above =
                Vector3::Dot(wheel.Wheel->position() - hit.point, transform().up()) - collider->radius;
            axleLocal.y = Clamp(axleLocal.y - above, wheel.StartPos.y - BikeWheels.Setting.Distance,
                                wheel.StartPos.y + BikeWheels.Setting.Distance);
        }
        // Strong damping steadies the bike on its wheels; a crashed one gets none, so that it can
        // tumble.
        SelfRigidbody->SetAngularDrag(Crashed ? 0 : 10);
        Grounded = true;
        if (wheel.SelfWheelSkidmarks) wheel.SelfWheelSkidmarks->SetEnabled(true);
    } else {
        Grounded = false;
        if (wheel.SelfWheelSkidmarks) wheel.SelfWheelSkidmarks->SetEnabled(false);
        StopWheelParticles(index, 0);
        axleLocal.y = wheel.StartPos.y - BikeWheels.Setting.Distance;
        // One lifted wheel is not yet flight, as in a wheelie; the extra pull needs both colliders
        // clear of the ground. It comes once per wheel, 20000 downwards per step for two.
        if (!AnyColliderGrounded()) {
            // Extra gravity in the air (from each wheel, as tuned), the weight moved up.
            SelfRigidbody->SetCenterOfMass({0, 0.2f, 0});
            SelfRigidbody->SetAngularDrag(1);
            SelfRigidbody->AddForce({0, -10000, 0});
        }
    }
    // j. The axle follows the ground (x and z stay).
    wheel.PosY = axleLocal.y;
    if (axle) axle->SetLocalPosition(axleLocal);
}

// StepWheel leaves the front wheel out when braking without negative throttle, so the handbrake
// works on the rear alone and the front keeps its last brake torque. Slip, WantedRPM and
// WheelRotation belong to the whole bike and are shared by both wheels.
void BikeControl::BrakesAndGrip(WheelComponent& wheel) {
    engine::WheelCollider& collider = *wheel.Collider;
    const float recovery = Speed > 1 ? 0.002f : 0.02f;
    if (Braking || Acceleration < 0) {
        // At 35 or more, full throttle closes 90 % of the gap to SlipBrake per step: from 1
        // towards 3 it jumps to 2.8. Without throttle Slip stays where it is.
        if (Braking && Speed >= 35) {
            // Grip falls towards 1 / SlipBrake only with throttle applied.
            Slip += (BikeSettings.SlipBrake - Slip) * Clamp01(Acceleration * 0.9f);
        } else {
            Slip += (1 - Slip) * recovery;
        }
        // With a wanted speed of 0, a wheel that still turns counts as too fast in ApplyTorques
        // and gets no drive.
        WantedRPM = 0;
        collider.brakeTorque = BikeSettings.BrakePower;
        // Goes back to the angle stored while rolling freely, so the wheel model looks locked
        // during braking.
        wheel.Rotation = WheelRotation;
    } else {
        collider.brakeTorque = Acceleration == 0 ? 3000.0f : 0.0f;  // engine braking
        Slip += (1 - Slip) * 0.02f;
        WheelRotation = wheel.Rotation;
    }
}

// Called once per wheel, so with two wheels the rates double: a full charge of 100 drains at 20
// per second, in 5 s, and comes back at 10 per second, in 10 s.
void BikeControl::StepNitro(float dt) {
    const bool paused = Paused();
    engine::AudioSource* sound = BikeSounds.Nitro.get();
    auto exhaust = [&](float target) {
        for (engine::ParticleSystem* system :
             {BikeParticles.ShiftParticle1.get(), BikeParticles.ShiftParticle2.get()}) {
            if (!system) continue;
            system->emission.rateOverTime = MoveTowards(system->emission.rateOverTime, target, 10 * dt);
            if (system->emission.rateOverTime > 0 && !system->isPlaying()) system->Play();
        }
    };
    if (UsingNitro && CurrentGear > 1 && Speed > 50 && ShiftMotor) {
        // An empty charge disarms the boost, and the next call takes the recharging branch. As
        // re-arming waits for more than 20, a held key gives separate bursts and no flicker around
        // 0.
        if (PowerShift == 0) ShiftMotor = false;
        PowerShift = MoveTowards(PowerShift, 0, 10 * dt);
        if (sound) {
            FadeVolume(*sound, 1, 10, dt, paused);
            EnsurePlaying(*sound);
        }
        CurTorque = PowerShift > 0 ? BikeSettings.ShiftPower : BikeSettings.BikePower;
        exhaust(PowerShift > 0 ? 50.0f : 0.0f);
    } else {
        UsingNitro = false;
        if (PowerShift > 20) ShiftMotor = true;  // re-armed after recharging past 20
        if (sound) {
            sound->volume = paused ? 0 : MoveTowards(sound->volume, 0, 2 * dt);
            if (sound->volume == 0 && sound->isPlaying()) sound->Stop();
        }
        PowerShift = MoveTowards(PowerShift, 100, 5 * dt);
        CurTorque = BikeSettings.BikePower;
        exhaust(0);
    }
}

// Creates the wheel's effect on first contact and reuses it afterwards. The caller must have
// checked that the particle template exists.
BikeControl::WheelParticleSlot& BikeControl::ParticleSlot(int index, const WheelComponent& wheel) {
    WheelParticleSlot& slot = ActiveParticles[static_cast<size_t>(index)];
    if (slot.Object) return slot;
    const Vector3 at = wheel.Wheel ? wheel.Wheel->position() : wheel.Collider->transform().position();
    engine::GameObject* object =
        engine::Instantiate(*BikeParticles.BrakeParticleTemplate, at, transform().rotation(), &transform());
    object->name = "WheelParticle";
    slot.Object = object;
    slot.Particles = object->GetComponentInChildren<engine::ParticleSystem>(true);
    engine::AudioSource* sound = object->GetComponent<engine::AudioSource>();
    // A template without a sound source gets a looping one. It has no clip yet; WheelParticles
    // chooses that from the ground.
    if (!sound) {
        sound = object->AddComponent<engine::AudioSource>();
        sound->playOnAwake = false;
        sound->loop = true;
        sound->spatialBlend = 1;
    }
    slot.Sound = sound;
    return slot;
}

void BikeControl::WheelParticles(int index, const WheelComponent& wheel,
                                 const engine::WheelCollider::Hit& hit, bool rear) {
    WheelParticleSlot& slot = ParticleSlot(index, wheel);
    engine::ParticleSystem* particles = slot.Particles.get();
    engine::AudioSource* sound = slot.Sound.get();
    const float sideways = engine::Mathf::Abs(hit.sidewaysSlip);
    const std::string& tag = hit.tag();
    bool surfaceThrows = false;
    // The search does not stop at a match, so with duplicate tags the last entry decides. On
    // ground without an entry the clip and colour stay as they were.
    for (const HitGround& ground : BikeSettings.HitGroundData) {
        if (ground.Tag != tag) continue;
        if (sound) {
            // The skid clip replaces the current one at once, while the rolling clip waits until
            // the source has stopped.
            if ((Braking || sideways > 0.5f) && Speed > 1) {
                if (sound->clip() != ground.BrakeSound) sound->SetClip(ground.BrakeSound);
            } else if (sound->clip() != ground.GroundSound && !sound->isPlaying()) {
                sound->SetClip(ground.GroundSound);
            }
        }
        if (particles) particles->main.startColor = ground.BrakeColor;
        surfaceThrows = ground.Grounded;
    }
    const bool paused = Paused();
    auto emit = [&](float volume) {
        if (particles) {
            particles->emission.enabled = true;
            if (!particles->isPlaying()) particles->Play();
        }
        if (sound) {
            sound->volume = paused ? 0 : volume;
            if (sound->clip()) EnsurePlaying(*sound);
        }
    };
    if (surfaceThrows && Speed > 5 && !Braking) {
        emit(0.5f);
    } else if (Speed > 1 && (Braking || sideways > 0.6f)) {
        // The rear wheel throws particles in any skid, the front one only under brake input.
        // Volume follows speed: 0.5 at 30, full from 60.
        if (Acceleration < 0 || rear) emit(Clamp(Speed / 60, 0.0f, 1.0f));
    } else {
        StopWheelParticles(index, engine::Time::fixedDeltaTime());
    }
}

// The volume dies away by a share of itself, 20 % per step at a dt of 0.02. A dt of 0 stops the
// particles and leaves the volume alone. An unfilled slot is simply passed over.
void BikeControl::StopWheelParticles(int index, float dt) {
    WheelParticleSlot& slot = ActiveParticles[static_cast<size_t>(index)];
    if (engine::ParticleSystem* particles = slot.Particles.get()) particles->emission.enabled = false;
    if (engine::AudioSource* sound = slot.Sound.get())
        sound->volume += (0 - sound->volume) * Clamp01(10 * dt);
}

void BikeControl::ApplyTorques() {
    // Picks the nearest table entry for the current revs; revs beyond the table use its last one.
    const int index = engine::Mathf::RoundToInt(MotorRPM / EfficiencyTableStep);
    const float efficiency =
        EfficiencyTable[static_cast<size_t>(Clamp(index, 0, static_cast<int>(EfficiencyTable.size()) - 1))];
    const BikeSetting& setting = BikeSettings;
    // Steering narrows with speed: for a limit of 30 the divisor is 1 up to Speed 30 and 2 at 60,
    // which leaves 15 degrees. The limit has to be at least 1 for the clamp range to hold.
    const float steerDivisor = Clamp(Speed / setting.MaxSteerAngle, 1.0f, setting.MaxSteerAngle);
    for (WheelComponent& wheel : Wheels) {
        engine::WheelCollider* collider = wheel.Collider.get();
        if (!collider) continue;
        if (wheel.Drive) {
            // Drive is cut as soon as the wheel outruns the speed the throttle asks for.
            // Magnitudes are compared, so this holds in reverse too.
            if (engine::Mathf::Abs(collider->rpm()) > engine::Mathf::Abs(WantedRPM)) {
                collider->motorTorque = 0;
            } else if (Braking || Acceleration == 0 || NeutralGear) {
                collider->motorTorque = 0;
            } else if ((Speed < setting.LimitForwardSpeed && CurrentGear > 0) ||
                       (Speed < setting.LimitBackwardSpeed && CurrentGear == 0)) {
                // Nine tenths of the last torque are carried over, so it builds up over several
                // steps: a term T gives T, then 1.9 T, and levels off near 10 T.
                collider->motorTorque = CurTorque * GearRatio() * efficiency + collider->motorTorque * 0.9f;
            } else {
                collider->motorTorque = 0;  // the speed limiter
                collider->brakeTorque = 2000;
            }
        }
        // The rear wheel has a MaxSteer of 0, so the same line keeps it straight.
        collider->steerAngle = Steer * wheel.MaxSteer / steerDivisor;
    }
}
