// Particle emission and lifetime, stepped by the renderer's animation hook or by hand.
#include "RenderFixture.h"
#include "platform/engine/Time.h"
#include "platform/render/ParticleSystem.h"

namespace render_test {
namespace {

using engine::ParticleSystem;
using engine::Vector3;

// Follows particles from emission through ageing to drawing, mostly by counting those alive after
// a known stretch of time. Tests get a system from MakeSystem(), adjust it, start it with Play()
// or add particles with Emit(), then step it with Simulate(). Where the renderer's part matters,
// Frame() does the stepping or the drawing instead. Particles live 10 seconds unless a test
// shortens that, so in brief runs the count equals the number emitted.
class ParticleTest : public RenderFixture {
protected:
    ParticleSystem* MakeSystem(bool playOnAwake = false) {
        engine::GameObject* object = engine::GameObject::Create("Particles");
        object->SetActive(false);  // so the settings are in place before it wakes
        auto* system = object->AddComponent<ParticleSystem>();
        system->main.playOnAwake = playOnAwake;
        system->main.startLifetime = 10;
        system->emission.rateOverTime = 10;
        // Waking the object is what starts a playOnAwake system. With it off, the system stays
        // idle and a test can still change settings before calling Play().
        object->SetActive(true);
        return system;
    }
};

TEST_F(ParticleTest, TheEmissionRateIsKeptExactlyOverManySmallSteps) {
    struct Case {
        float rate, dt;
        int steps, expected;
    };
    // The expected count is rate * dt * steps, rounded down: 3 * 0.1 * 5 is 1.5, so one particle.
    // At 10 per second a 0.02 step is worth only 0.2 of a particle, so the fraction must carry
    // over between steps or none would ever appear.
    const Case cases[] = {{10, 0.02f, 50, 10}, {50, 1.0f / 60, 60, 50}, {3, 0.1f, 5, 1}, {0, 0.02f, 50, 0}};
    for (const Case& c : cases) {
        ParticleSystem* system = MakeSystem();
        system->emission.rateOverTime = c.rate;
        system->Play();
        for (int i = 0; i < c.steps; ++i) system->Simulate(c.dt);
        EXPECT_EQ(system->particleCount(), c.expected) << c.rate << " per second, steps of " << c.dt;
    }
}

TEST_F(ParticleTest, TheRendererStepsPlayingSystemsEachFrame) {
    ParticleSystem* system = MakeSystem(true);  // plays as soon as it is enabled
    EXPECT_TRUE(system->isPlaying());
    // Fifty frames of 0.02 make one second, hence 10 particles at the default rate.
    for (int i = 0; i < 50; ++i) Frame(0.02f);
    EXPECT_EQ(system->particleCount(), 10);
    engine::Time::SetTimeScale(0);  // paused game: no particles are made
    for (int i = 0; i < 50; ++i) Frame(0.02f);
    EXPECT_EQ(system->particleCount(), 10);
    // The time scale is global and would otherwise stay at zero for the tests that follow.
    engine::Time::SetTimeScale(1);
}

TEST_F(ParticleTest, StopEndsEmissionWhileTheLivingParticlesPlayOut) {
    ParticleSystem* system = MakeSystem();
    system->main.startLifetime = 1;
    system->Play();
    // Half a second at 10 per second gives the five particles expected below.
    for (int i = 0; i < 25; ++i) system->Simulate(0.02f);
    const int alive = system->particleCount();
    ASSERT_EQ(alive, 5);
    system->Stop();
    EXPECT_FALSE(system->isPlaying());
    EXPECT_FALSE(system->isEmitting());
    system->Simulate(0.5f);
    // One second has passed since Play(), so the oldest particles are near the end of their
    // one-second life. The loose bounds leave open how many have just expired.
    EXPECT_GT(system->particleCount(), 0);
    EXPECT_LE(system->particleCount(), alive);
    system->Simulate(1.0f);
    EXPECT_EQ(system->particleCount(), 0);

    system->Play();
    system->Simulate(0.5f);
    // Clearing takes effect at once, without another Simulate(), though these particles had half
    // their life left.
    system->Stop(ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->particleCount(), 0);
}

TEST_F(ParticleTest, AOneShotSystemBurstsOnceAndStopsPlayingWhenItsLastParticleDies) {
    ParticleSystem* system = MakeSystem();
    system->main.loop = false;
    system->main.duration = 0.5f;
    system->main.startLifetime = 1;
    system->emission.rateOverTime = 0;
    system->emission.burstCount = 30;
    system->Play();
    system->Simulate(0.1f);
    EXPECT_EQ(system->particleCount(), 30);
    // At 0.6 seconds the duration of 0.5 is over, so emission ends. The burst is still younger
    // than its one-second life, which keeps the system playing.
    system->Simulate(0.5f);
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying());
    system->Simulate(1.0f);
    EXPECT_EQ(system->particleCount(), 0);
    // The playing state is checked only after one more step, so the test does not require it to
    // change in the same step in which the last particle dies.
    system->Simulate(0.1f);
    EXPECT_FALSE(system->isPlaying());
}

TEST_F(ParticleTest, ALoopingSystemBurstsAgainEachCycleAndNeverExceedsItsLimit) {
    ParticleSystem* system = MakeSystem();
    system->main.duration = 1;
    system->main.maxParticles = 25;
    system->emission.rateOverTime = 0;
    system->emission.burstCount = 10;
    system->Play();
    // Three one-second cycles ask for at least 30 particles, and none die within their 10 seconds,
    // so only the limit can hold the count at 25.
    for (int i = 0; i < 3; ++i) system->Simulate(1.0f);
    EXPECT_EQ(system->particleCount(), 25);
}

TEST_F(ParticleTest, LocalParticlesFollowTheirEmitterWorldParticlesStayBehind) {
    ParticleSystem* local = MakeSystem();
    ParticleSystem* world = MakeSystem();
    world->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    for (ParticleSystem* system : {local, world}) {
        // No speed and no radius put the particle exactly on the emitter, so the positions below
        // can be compared without a tolerance.
        system->main.startSpeed = 0;
        system->shape.radius = 0;
        system->Emit(1);
        // The move has to come after Emit(): moving first would place both particles at the new
        // position and hide the difference.
        system->transform().SetPosition({100, 0, 0});
    }
    EXPECT_EQ(local->WorldPosition(local->particles()[0]), Vector3(100, 0, 0));
    EXPECT_EQ(world->WorldPosition(world->particles()[0]), Vector3::zero);
}

TEST_F(ParticleTest, GravityAndTheOverLifetimeModulesShapeEachParticle) {
    ParticleSystem* system = MakeSystem();
    system->main.startSpeed = 0;
    system->main.gravityModifier = 1;
    system->main.startSize = 2;
    system->main.startColor = engine::Color::red;
    system->sizeOverLifetime = {true, 0};
    system->colorOverLifetime = {true, engine::Color::clear};
    system->Emit(1);
    system->Simulate(5);  // half its life of 10
    const ParticleSystem::Particle& particle = system->particles()[0];
    // Under ordinary gravity a fall of 5 seconds covers about 123 units. The bound is loose
    // because a single big step integrates it coarsely.
    EXPECT_LT(particle.position.y, -100);
    // The size runs from its full value to 0 over the lifetime, so halfway 2 becomes 1.
    EXPECT_FLOAT_EQ(system->SizeOf(particle), 1);
    EXPECT_NEAR(system->ColorOf(particle).a, 0.5f, 1e-5);
    // The fade multiplies the start colour and ends at clear, which is zero in every channel, so
    // red halves along with alpha.
    EXPECT_NEAR(system->ColorOf(particle).r, 0.5f, 1e-5);
}

TEST_F(ParticleTest, DisablingTheObjectClearsItsParticles) {
    ParticleSystem* system = MakeSystem(true);
    system->Simulate(1);
    ASSERT_GT(system->particleCount(), 0);
    // No step follows: disabling alone has to clear the particles and stop the system.
    system->gameObject().SetActive(false);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
    system->gameObject().SetActive(true);
    EXPECT_TRUE(system->isPlaying());  // plays again on enable
}

TEST_F(ParticleTest, VisibleParticlesBecomeCameraFacingQuadsInThePass) {
    engine::Camera* camera = MakeCamera({0, 0, -10});
    ParticleSystem* system = MakeSystem();
    system->main.startSpeed = 0;
    system->shape.radius = 0;
    // Emit() works without Play(), and as the system is not playing, Frame() draws the particles
    // without needing it to run.
    system->Emit(3);
    Frame();
    const auto& pass = renderer->lastFrame().passes[0];
    // Three particles with four corners each, all gathered into one sprite batch.
    ASSERT_EQ(pass.spriteVertices.size(), 12u);
    ASSERT_EQ(pass.sprites.size(), 1u);
    EXPECT_EQ(pass.sprites[0].quadCount, 3u);
    // The quad lies in the camera's plane: its corners differ only across x and y.
    for (const auto& vertex : pass.spriteVertices) EXPECT_NEAR(vertex.position.z, 0, 1e-5);

    // Turns the camera round so the particles lie behind it. The pass then holds no batch at all,
    // not one with zero quads.
    camera->transform().SetRotation(engine::Quaternion::LookRotation(Vector3::back));
    Frame();
    EXPECT_TRUE(renderer->lastFrame().passes[0].sprites.empty());
}

}  // namespace
}  // namespace render_test
