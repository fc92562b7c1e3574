// Particle systems: wheel dust, exhaust flames, smoke, fire, sparks. Particles leave a cone along the
// object's forward axis at an emission rate (and an optional burst at the start of each cycle), live
// for a while, fall with gravity if asked to, fade and shrink over their life, and are drawn as
// camera-facing quads with the system's material.
//
// Play() starts (or resumes) emitting; Stop() ends emission, the living particles play out (or are
// cleared); isEmitting() is true while new particles are being made, isPlaying() until Stop() or
// until a non-looping system has finished its cycle and its last particle died. The renderer steps
// every enabled system once a frame with the game's delta time; Simulate() steps one by hand.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Vector.h"
#include "platform/render/Material.h"

namespace engine {

class ParticleSystem : public Component {
public:
    enum class SimulationSpace { Local, World };  // World: particles stay where they were emitted
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };

    struct MainModule {
        float duration = 5;  // one cycle, seconds
        bool loop = true;
        float startLifetime = 5;
        float startSpeed = 5;
        float startSize = 1;
        Color startColor = Color::white;
        float gravityModifier = 0;  // 1 = the world's gravity
        SimulationSpace simulationSpace = SimulationSpace::Local;
        int maxParticles = 1000;
        bool playOnAwake = true;  // starts whenever the object is enabled
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;  // particles per second
        int burstCount = 0;       // particles emitted at once at the start of each cycle
    };
    struct ShapeModule {
        float angle = 25;  // half-angle of the cone, degrees
        float radius = 1;  // radius of the disc the particles start on
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Color endColor = Color::clear;  // multiplies the start colour at the end of a particle's life
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float endSize = 0;  // multiplies the start size at the end of a particle's life
    };
    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 1;
        Color color;
    };

    ParticleSystem();
    ~ParticleSystem() override;

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;
    // Drawn with this material; when unset, an additive soft dot.
    std::shared_ptr<Material> material;

    // ---- control
    void Play();
    void Stop(StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    // Advances the simulation by `deltaTime` seconds.
    void Simulate(float deltaTime);

    // ---- state
    bool isPlaying() const { return playing_; }
    bool isEmitting() const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    std::span<const Particle> particles() const { return particles_; }
    // Current colour and size of a particle, with the over-lifetime modules applied.
    Color ColorOf(const Particle& particle) const;
    float SizeOf(const Particle& particle) const;
    // Where a particle is in the world.
    Vector3 WorldPosition(const Particle& particle) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void EmitOne();
    float NextRandom();  // 0..1

    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;  // fractional particles owed by the emission rate
    bool burstDone_ = false;
    uint32_t randomState_;
    int listPosition_ = -1;
};

}  // namespace engine
