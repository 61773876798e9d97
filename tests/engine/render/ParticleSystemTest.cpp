/*
 * Runs particle systems inside a live scene, frame by frame, and compares counts, ages, positions
 * and colours with values worked out by hand. The fixture hands out a silenced system, each test
 * switches on just the feature it is about, and time then advances in fixed steps of 0.02 s. Two
 * ways of creating particles are covered: emission while playing, from rates and bursts, and
 * direct calls to Emit, which work on a stopped system too. The remaining tests cover playback
 * state, the link between parent and child systems, and what activation does.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/render/RenderSystem.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Color;
using engine::Vector3;

class ParticleSystemTest : public testing_support::RuntimeFixture {
protected:
    // A stopped, empty system with long-lived, motionless particles: tests set what they need
    // and call Play() themselves.
    engine::ParticleSystem& AddSystem(const char* name = "Effect", engine::Transform* parent = nullptr) {
        engine::SceneObject& object = CurrentScene().CreateObject(name, parent);
        auto& system = object.AddComponent<engine::ParticleSystem>();
        // A system added to an active object can start playing by itself, so it is stopped and
        // emptied before the test sets its own values.
        system.Stop(false, true);
        system.EmissionRateOverTime = 0;
        // 100 s outlasts the waits in these tests, so a count changes through deaths only where a
        // test sets a shorter lifetime.
        system.StartLifetime = 100.f;
        system.StartSpeed = 0.f;
        // With radius 0 and speed 0 a particle stays exactly where the object stood when it was
        // emitted, which lets tests compare positions directly.
        system.Shape.Radius = 0;
        return system;
    }
    // Whole frames of 0.02 s.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
};

TEST_F(ParticleSystemTest, EmissionRateOverTimeGivesExactCounts) {
    struct Case {
        float Rate;
        float Seconds;
        int MaxParticles;
        int Expected;
    };
    // Expected is rate times seconds, capped by MaxParticles: 25 per second over 20 frames (0.4 s)
    // gives 10, 100 per second for 1 s stops at 30, and 50 per second gives one particle in a
    // single frame.
    const Case cases[] = {
        {10, 1, 1000, 10}, {25, 0.4f, 1000, 10}, {0, 1, 1000, 0}, {100, 1, 30, 30}, {50, 0.02f, 1000, 1}};
    for (const Case& c : cases) {
        auto& system = AddSystem();
        system.EmissionRateOverTime = c.Rate;
        system.MaxParticles = c.MaxParticles;
        system.Play();
        Seconds(c.Seconds);
        EXPECT_EQ(system.ParticleCount(), c.Expected) << "rate " << c.Rate << " for " << c.Seconds << " s";
        CurrentScene().Destroy(system.GetObject());
    }
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
    auto& system = AddSystem();
    system.StartLifetime = 1.f;
    // The system was never played, yet these particles must age and die like others.
    system.Emit(5);
    EXPECT_EQ(system.ParticleCount(), 5);
    Seconds(0.9f);
    EXPECT_EQ(system.ParticleCount(), 5);
    for (const engine::Particle& particle : system.Particles()) EXPECT_NEAR(particle.Age, 0.9f, 1e-4);
    // This brings the total to 1.1 s. Going clearly past the 1 s lifetime keeps rounding in the
    // summed frame times from deciding the result.
    Seconds(0.2f);
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_FALSE(system.IsPlaying()); // emitting by hand does not play the system
}

TEST_F(ParticleSystemTest, RandomStartValuesRepeatForTheSameSeed) {
    // Builds a fresh system for each run, so that the seed is the only thing that differs between
    // runs.
    auto run = [&](std::uint32_t seed) {
        auto& system = AddSystem();
        system.RandomSeed = seed;
        system.StartLifetime = engine::MinMaxFloat(0.5f, 1.5f);
        system.StartSize = engine::MinMaxFloat(0.1f, 0.3f);
        system.StartColor = engine::MinMaxColor(Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
        system.Shape.Type = engine::ParticleShape::Sphere;
        system.Shape.Radius = 2;
        system.StartSpeed = 3.f;
        system.EmissionRateOverTime = 50;
        system.Play();
        Seconds(0.2f);
        // The particles are copied because the system that owns the list is destroyed before the
        // lambda returns.
        std::vector<engine::Particle> particles = system.Particles();
        CurrentScene().Destroy(system.GetObject());
        return particles;
    };
    const auto first = run(42);
    const auto second = run(42);
    const auto other = run(7);
    // 50 per second over 0.2 s gives 10. These size checks are ASSERTs because the loop below
    // indexes both lists.
    ASSERT_EQ(first.size(), 10u);
    ASSERT_EQ(second.size(), first.size());
    bool anyDifferent = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].Lifetime, second[i].Lifetime);
        EXPECT_EQ(first[i].Position, second[i].Position);
        EXPECT_EQ(first[i].StartColor, second[i].StartColor);
        EXPECT_GE(first[i].Lifetime, 0.5f);
        EXPECT_LE(first[i].Lifetime, 1.5f);
        EXPECT_GE(first[i].StartSize, 0.1f);
        EXPECT_LE(first[i].StartSize, 0.3f);
        // The sphere gives each particle its own direction, so only the length of the velocity,
        // the start speed of 3, can be predicted.
        EXPECT_NEAR(glm::length(first[i].Velocity), 3, 1e-4);
        // One differing lifetime is enough. Asking for a difference at each index would fail on a
        // chance match.
        anyDifferent |= first[i].Lifetime != other[i].Lifetime;
    }
    EXPECT_TRUE(anyDifferent);
}

TEST_F(ParticleSystemTest, WithoutASeedTheGlobalGeneratorDecides) {
    auto lifetimes = [&](std::uint64_t globalSeed) {
        // Reseeding right before the component is created makes its seed depend on globalSeed
        // alone, whatever was drawn earlier.
        engine::Random::Global().Seed(globalSeed);
        engine::SceneObject& object = CurrentScene().CreateObject("Sparks");
        auto& system = object.AddComponent<engine::ParticleSystem>(); // seeded here, when created
        system.Stop(false, true);
        system.StartLifetime = engine::MinMaxFloat(1, 2);
        system.Emit(4);
        std::vector<float> out;
        for (const engine::Particle& particle : system.Particles()) out.push_back(particle.Lifetime);
        CurrentScene().Destroy(object);
        return out;
    };
    EXPECT_EQ(lifetimes(5), lifetimes(5));
    EXPECT_NE(lifetimes(5), lifetimes(6));
    // The global generator is shared, so its default seed is put back for the tests that run after
    // this one.
    engine::Random::Global().Seed(engine::Random::DefaultSeed);
}

TEST_F(ParticleSystemTest, PlayRestartsUnlessLoopingAndPlaying) {
    struct Case {
        bool Looping;
        bool PlayingBefore;
        bool Restarts;
    };
    // Only a looping system that is still playing ignores Play. A one-shot starts over even in the
    // middle of its run, and a stopped system starts over in both modes.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, true, true}, {false, false, true}};
    for (const Case& c : cases) {
        auto& system = AddSystem();
        system.Looping = c.Looping;
        // 10 s is far longer than the 1 s the test runs, so the end of a cycle cannot reset
        // SystemTime by itself.
        system.Duration = 10;
        system.EmissionRateOverTime = 10;
        system.Play();
        Seconds(0.5f);
        if (!c.PlayingBefore) system.Stop();
        // The move comes after the first 5 particles and before the second Play, so x > 4 tells
        // the two groups apart.
        system.GetTransform().SetPosition({5, 0, 0});
        system.Play();
        EXPECT_TRUE(system.IsPlaying());
        // A restart sets the time back to 0, while an ignored Play leaves it at the 0.5 s already
        // run.
        EXPECT_NEAR(system.SystemTime(), c.Restarts ? 0.f : 0.5f, 1e-4) << c.Looping << c.PlayingBefore;
        Seconds(0.5f);
        // Particles already out stay where they were laid; new ones come from the new place.
        int atNewPlace = 0;
        // Each comparison adds 0 or 1. At 10 per second the second half second must add 5,
        // restarted or not.
        for (const engine::Particle& particle : system.Particles()) atNewPlace += particle.Position.x > 4;
        EXPECT_EQ(atNewPlace, 5);
        EXPECT_EQ(system.ParticleCount(), 10); // 5 before, 5 after
        CurrentScene().Destroy(system.GetObject());
    }
}

TEST_F(ParticleSystemTest, OneShotStopsEmittingAfterItsDurationAndPlayingAfterItsLastParticle) {
    auto& system = AddSystem();
    system.Looping = false;
    system.Duration = 0.5f;
    system.StartLifetime = 1.f;
    system.EmissionRateOverTime = 20;
    system.Play();
    Seconds(0.5f);
    EXPECT_EQ(system.ParticleCount(), 10);
    EXPECT_FALSE(system.IsEmitting());
    EXPECT_TRUE(system.IsPlaying());
    // At 0.9 s even a particle from the very first frame is younger than its 1 s lifetime, so all
    // 10 remain although emission ended at 0.5 s.
    Seconds(0.4f);
    EXPECT_EQ(system.ParticleCount(), 10);
    // The last particle comes out by 0.5 s and is dead by 1.5 s. The clock now reads 1.6 s, and
    // with nothing left alive the system stops playing by itself.
    Seconds(0.7f);
    EXPECT_EQ(system.ParticleCount(), 0);
    EXPECT_FALSE(system.IsPlaying());
}

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimeInEveryCycle) {
    auto& system = AddSystem();
    system.Duration = 1;
    system.Bursts = {{0, 7}, {0.5f, 3}};
    system.Play();
    // A burst at time 0 must fire in the first frame, not only once the clock has moved past it.
    Frames(1);
    EXPECT_EQ(system.ParticleCount(), 7);
    // The clock goes from 0.02 s to 0.52 s and crosses the burst at 0.5 s, giving 7 + 3 = 10.
    Seconds(0.5f);
    EXPECT_EQ(system.ParticleCount(), 10);
    Seconds(0.5f); // the next cycle's first burst
    EXPECT_EQ(system.ParticleCount(), 17);
}

TEST_F(ParticleSystemTest, EmitOverridesAreWorldValues) {
    auto& system = AddSystem();
    // The object is moved and turned so that overrides wrongly read in its local space would end
    // up somewhere else.
    system.GetTransform().SetPositionAndRotation({10, 0, 0}, engine::math::Euler({0, 90, 0}));
    system.StartColor = Color{0, 1, 0, 1};
    system.StartSize = 0.5f;
    engine::ParticleEmitParams params;
    params.Position = Vector3(1, 2, 3);
    params.Velocity = Vector3(0, 0, 4);
    params.StartSize = 2.f;
    params.StartLifetime = 3.f;
    params.StartColor = Color{1, 0, 0, 1};
    system.Emit(params, 2);
    // Only the position is set here, so size and colour must fall back to the system's own start
    // values.
    engine::ParticleEmitParams positionOnly;
    positionOnly.Position = Vector3(-1, 0, 0);
    system.Emit(positionOnly);
    ASSERT_EQ(system.ParticleCount(), 3);
    const engine::Particle& a = system.Particles()[0];
    EXPECT_EQ(a.Position, Vector3(1, 2, 3));
    EXPECT_EQ(a.Velocity, Vector3(0, 0, 4));
    EXPECT_EQ(a.StartSize, 2);
    EXPECT_EQ(a.Lifetime, 3);
    EXPECT_EQ(a.StartColor, (Color{1, 0, 0, 1}));
    // The first call made two particles, at indices 0 and 1, so the position-only one is at index
    // 2.
    const engine::Particle& c = system.Particles()[2];
    EXPECT_EQ(c.Position, Vector3(-1, 0, 0));
    EXPECT_EQ(c.StartSize, 0.5f);
    EXPECT_EQ(c.StartColor, (Color{0, 1, 0, 1}));
    Seconds(1);
    // z starts at 3 and moves at 4 per second for 1 s, which gives 7.
    EXPECT_NEAR(system.Particles()[0].Position.z, 7, 1e-3);
}

TEST_F(ParticleSystemTest, DefaultEmissionComesFromTheObjectAlongItsForward) {
    auto& system = AddSystem();
    system.GetTransform().SetPositionAndRotation({0, 1, 0}, engine::math::Euler({0, 90, 0})); // forward = +X
    // A zero angle together with the fixture's zero radius leaves a single start point and a
    // single direction, so one particle is enough to check both.
    system.Shape.Angle = 0;
    system.StartSpeed = 2.f;
    system.Emit(1);
    const engine::Particle& particle = system.Particles()[0];
    EXPECT_NEAR(glm::distance(particle.Position, Vector3(0, 1, 0)), 0, 1e-5);
    EXPECT_NEAR(particle.Velocity.x, 2, 1e-5);
    EXPECT_NEAR(particle.Velocity.z, 0, 1e-5);
}

// The sum 1 + ... + 50 is 1275, so the particle falls about 5.003 m, against 4.905 m from the
// exact formula g * t^2 / 2. The tolerance of 1e-3 is tight enough to notice if velocity and
// position were updated in the other order.
TEST_F(ParticleSystemTest, GravityModifierPullsDown) {
    auto& system = AddSystem();
    system.GravityModifier = 1;
    system.Emit(1);
    Seconds(1);
    // Semi-implicit steps of 0.02 s: 9.81 * 0.02^2 * (1 + ... + 50).
    EXPECT_NEAR(system.Particles()[0].Position.y, -9.81f * 0.0004f * 50 * 51 / 2, 1e-3);
    EXPECT_NEAR(system.Particles()[0].Velocity.y, -9.81f, 1e-3);
}

TEST_F(ParticleSystemTest, RateOverDistanceFollowsHowFarTheObjectMoves) {
    auto& system = AddSystem();
    system.EmissionRateOverDistance = 2;
    system.Play();
    for (int i = 1; i <= 10; ++i) {
        // Moving 0.5 m before each frame at 2 per metre is worth one particle a frame.
        system.GetTransform().SetPosition({0.5f * static_cast<float>(i), 0, 0});
        Frames(1);
    }
    EXPECT_EQ(system.ParticleCount(), 10); // 5 m at 2 per metre
    // Spread along the way, not heaped at the end.
    float lowest = 100;
    for (const engine::Particle& particle : system.Particles()) lowest = std::min(lowest, particle.Position.x);
    // The first particle belongs to the first half metre. If the particles were all placed at the
    // final position, the lowest x would be 5.
    EXPECT_LT(lowest, 1.f);
    Seconds(1); // standing still emits nothing
    EXPECT_EQ(system.ParticleCount(), 10);
}

TEST_F(ParticleSystemTest, SizeAndColourOverLifetime) {
    auto& system = AddSystem();
    system.StartLifetime = 1.f;
    system.StartSize = 2.f;
    system.SizeOverLifetimeEnabled = true;
    system.SizeOverLifetime = engine::AnimationCurve::Linear(0, 1, 1, 0);
    system.ColorOverLifetimeEnabled = true;
    system.ColorOverLifetimeStart = Color{1, 1, 1, 1};
    system.ColorOverLifetimeEnd = Color{1, 1, 1, 0};
    system.StartColor = Color{1, 0.5f, 0, 1};
    system.Emit(1);
    // Size is already filled in by Emit, before a frame has run: 2 times the curve's starting
    // value of 1.
    EXPECT_NEAR(system.Particles()[0].Size, 2, 1e-5);
    Seconds(0.5f);
    // At half the lifetime the curve gives 0.5, so size is 2 * 0.5 = 1 and alpha is 1 * 0.5. Green
    // stays 0.5 because the lifetime colour multiplies the start colour, and its green is 1 at
    // both ends.
    EXPECT_NEAR(system.Particles()[0].Size, 1, 1e-3);
    EXPECT_NEAR(system.Particles()[0].Tint.a, 0.5f, 1e-3);
    EXPECT_NEAR(system.Particles()[0].Tint.g, 0.5f, 1e-5);
}

TEST_F(ParticleSystemTest, ChildrenPlayStopAndClearWithTheParent) {
    auto& parent = AddSystem("Collision");
    auto& child = AddSystem("Shards", &parent.GetTransform());
    child.EmissionRateOverTime = 50;
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    Seconds(0.2f);
    EXPECT_EQ(child.ParticleCount(), 10);
    parent.Stop();
    EXPECT_FALSE(child.IsPlaying());
    EXPECT_EQ(child.ParticleCount(), 10); // stopping lets particles live on
    parent.Clear();
    EXPECT_EQ(child.ParticleCount(), 0);
    // Passing false limits the call to this system and leaves its children stopped.
    parent.Play(false);
    EXPECT_FALSE(child.IsPlaying());
}

TEST_F(ParticleSystemTest, ActivatingALoopingSystemStartsItAndDeactivatingClearsIt) {
    engine::SceneObject& smoke = CurrentScene().CreateObject("EngineSmoke");
    // The object is made inactive first, so adding the component cannot start the system and the
    // later activation is what does.
    smoke.SetActive(false);
    auto& system = smoke.AddComponent<engine::ParticleSystem>();
    system.EmissionRateOverTime = 50;
    EXPECT_FALSE(system.IsPlaying());
    smoke.SetActive(true);
    EXPECT_TRUE(system.IsPlaying());
    Seconds(0.2f);
    EXPECT_EQ(system.ParticleCount(), 10);
    smoke.SetActive(false);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.ParticleCount(), 0);
    // PlayOnAwake is changed while the object is inactive, and the next activation must respect
    // the new value.
    system.PlayOnAwake = false;
    smoke.SetActive(true);
    EXPECT_FALSE(system.IsPlaying());
}

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesParticles) {
    auto& system = AddSystem();
    system.StartLifetime = 1.f;
    system.Emit(3);
    engine::Time::SetTimeScale(0);
    // 100 frames still run here, twice what the 1 s lifetime would need at normal speed, so
    // survival shows that ageing follows scaled time.
    Seconds(2);
    EXPECT_EQ(system.ParticleCount(), 3);
    EXPECT_EQ(system.Particles()[0].Age, 0);
}

TEST_F(ParticleSystemTest, BoundsHoldEveryParticle) {
    auto& system = AddSystem();
    engine::ParticleEmitParams params;
    params.StartSize = 1.f;
    for (const Vector3 p : {Vector3(-3, 0, 0), Vector3(2, 5, 1)}) {
        params.Position = p;
        system.Emit(params);
    }
    Frames(1);
    // Bounds include half the particle size on each side: the smallest centre (-3, 0, 0) less 0.5
    // and the largest (2, 5, 1) plus 0.5.
    EXPECT_EQ(system.Bounds().Min, Vector3(-3.5f, -0.5f, -0.5f));
    EXPECT_EQ(system.Bounds().Max, Vector3(2.5f, 5.5f, 1.5f));
}

} // namespace
