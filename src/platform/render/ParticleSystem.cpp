/*
 * Emits particles from a cone and moves, ages and removes them on the CPU. Play() and Stop() only
 * set the state of the cycle; Simulate() does the work, moving the living particles before it
 * emits new ones, so a newborn stays at its starting point until the next step. Positions are kept
 * in world or local space as main.simulationSpace says, and WorldPosition() hides the difference
 * from callers.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Mathf.h"
#include "platform/render/RenderRegistry.h"

namespace engine {

namespace {

constexpr Vector3 Gravity{0, -9.81f, 0};

// Each system gets its own random sequence, so effects never disturb the game's shared generator
// and a run replays the same way.
uint32_t NextSeed() {
    static uint32_t seeds = 0x9E3779B9u;
    seeds = seeds * 1664525u + 1013904223u;
    // The lowest bit is forced on because xorshift never leaves a state of zero.
    return seeds | 1u;
}

}  // namespace

ParticleSystem::ParticleSystem() : randomState_(NextSeed()) {
    receivesFrameCallbacks_ = false;
}

ParticleSystem::~ParticleSystem() {
    RenderRegistry::particleSystems().Remove(listPosition_);
}

void ParticleSystem::OnEnable() {
    RenderRegistry::particleSystems().Add(this, listPosition_);
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    RenderRegistry::particleSystems().Remove(listPosition_);
    Stop(StopBehavior::StopEmittingAndClear);
}

// Does nothing while emission is running. Once a one-shot cycle has passed its duration it starts
// again, even if old particles are still alive; those are kept.
void ParticleSystem::Play() {
    if (playing_ && isEmitting()) return;
    playing_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    burstDone_ = false;
}

void ParticleSystem::Stop(StopBehavior behavior) {
    playing_ = false;
    emitCarry_ = 0;
    if (behavior == StopBehavior::StopEmittingAndClear) Clear();
}

bool ParticleSystem::isEmitting() const {
    return playing_ && (main.loop || cycleTime_ < main.duration);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

float ParticleSystem::NextRandom() {
    // xorshift32
    uint32_t x = randomState_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState_ = x;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return float(x >> 8) / float(1u << 24);
}

void ParticleSystem::EmitOne() {
    const size_t limit = static_cast<size_t>(std::max(0, main.maxParticles));
    // At the limit new particles are dropped; living ones are not replaced.
    if (particles_.size() >= limit) return;
    if (particles_.capacity() < limit) particles_.reserve(limit);
    // A point on the base disc and a direction inside the cone, both around local +z.
    const float spin = NextRandom() * 2 * Mathf::PI;
    // The square root spreads points evenly over the disc: a random 0.25 gives half the radius,
    // and that inner circle holds a quarter of the area.
    const float reach = std::sqrt(NextRandom()) * shape.radius;
    const float tilt = NextRandom() * shape.angle * Mathf::Deg2Rad;
    const float heading = NextRandom() * 2 * Mathf::PI;
    Vector3 position{std::cos(spin) * reach, std::sin(spin) * reach, 0};
    Vector3 velocity =
        Vector3{std::sin(tilt) * std::cos(heading), std::sin(tilt) * std::sin(heading), std::cos(tilt)} *
        main.startSpeed;
    // World particles are placed once, at birth, and stay behind when the emitter moves; local
    // ones keep following it.
    if (main.simulationSpace == SimulationSpace::World) {
        position = transform().TransformPoint(position);
        velocity = transform().TransformDirection(velocity);
    }
    // The minimum lifetime keeps the divisions by lifetime in ColorOf() and SizeOf() away from
    // zero.
    particles_.push_back(
        {position, velocity, 0, std::max(1e-3f, main.startLifetime), main.startSize, main.startColor});
}

void ParticleSystem::Simulate(float deltaTime) {
    if (deltaTime <= 0) return;
    // Move and age the living particles; the dead make room by swapping with the last.
    Vector3 gravity = Gravity * (main.gravityModifier * deltaTime);
    // Local velocities turn with the object, so gravity is brought into its space to keep pulling
    // down in the world.
    if (main.simulationSpace == SimulationSpace::Local && main.gravityModifier != 0)
        gravity = transform().InverseTransformDirection(gravity);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += deltaTime;
        if (p.age >= p.lifetime) {
            // The particle moved here has not been stepped yet, so i stays put and the loop visits
            // this slot again. This changes the order of the particles.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity;
        p.position += p.velocity * deltaTime;
        ++i;
    }

    if (!isEmitting()) {
        if (playing_ && particles_.empty()) playing_ = false;  // a finished cycle that has played out
        return;
    }
    // The burst waits for the first step after Play() and comes once per cycle.
    if (!burstDone_) {
        Emit(emission.enabled ? emission.burstCount : 0);
        burstDone_ = true;
    }
    if (emission.enabled && emission.rateOverTime > 0) {
        // Fractions carry over between steps: 30 per second at 0.02 s adds 0.6, giving 0
        // particles, then 1 with 0.2 left over.
        emitCarry_ += emission.rateOverTime * deltaTime;
        // The small margin keeps 10 per second at 50 steps of 0.02 s from coming out as 9.
        const int due = static_cast<int>(std::floor(emitCarry_ + 1e-4f));
        emitCarry_ -= float(due);
        Emit(due);
    }
    cycleTime_ += deltaTime;
    if (main.loop && main.duration > 0 && cycleTime_ >= main.duration) {
        // The overshoot is kept so that loops do not drift: with a duration of 1, a time of 1.01
        // becomes 0.01. The next step fires the burst again.
        cycleTime_ = std::fmod(cycleTime_, main.duration);
        burstDone_ = false;
    }
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    if (!colorOverLifetime.enabled) return particle.color;
    const float t = Mathf::Clamp01(particle.age / particle.lifetime);
    // The end colour multiplies the particle's own colour rather than replacing it, so white means
    // no change.
    return particle.color * Color::Lerp(Color::white, colorOverLifetime.endColor, t);
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    if (!sizeOverLifetime.enabled) return particle.size;
    const float t = Mathf::Clamp01(particle.age / particle.lifetime);
    // endSize is a factor too: at age 0.5 of 2 seconds, t is 0.25, and an endSize of 3 gives 1.5
    // times the starting size.
    return particle.size * Mathf::Lerp(1, sizeOverLifetime.endSize, t);
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
    return main.simulationSpace == SimulationSpace::World ? particle.position
                                                          : transform().TransformPoint(particle.position);
}

}  // namespace engine
