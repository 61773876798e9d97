#pragma once
// CPU-simulated particles in world space, drawn as camera-facing billboards (alpha-blended
// or additive). The render system advances every registered system once per frame with the
// scaled frame time (RenderSystem::Render), before culling.
//
// Play state:
//   Play()   on a system that is not playing, or on a non-looping one, restarts it: its clock
//            returns to 0 and emission (rate and bursts) starts again from where the object is
//            now; particles already out keep flying. On a looping system that is playing, it
//            does nothing. Children (ParticleSystems below this object) are played with it.
//   Stop()   ends emission at once (IsPlaying turns false); live particles fly on until they
//            die, unless asked to clear.
//   A non-looping system stops emitting after Duration and stops playing once its last
//   particle is gone. Deactivating the object stops and clears it; activating it plays it
//   when PlayOnAwake is set (so an activated looping system starts).
// Emit() works whether or not the system plays; those particles are simulated all the same
// while the object is active.
// Quality: the current level's ParticleShare (QualitySettings.h) of what is asked for, by
// the rates, bursts and Emit() alike, is emitted, spread evenly (a share of 0.5 emits every
// second particle).
// Random values come from the system's own generator: RandomSeed, when not 0, restarts it at
// every restart of the system, so the same inputs give the same particles.
#include <cstdint>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/MinMaxColor.h"
#include "engine/render/MinMaxFloat.h"
#include "engine/render/ParticleEmitParams.h"
#include "engine/render/RenderView.h"

namespace engine {

class RenderSystem;

enum class ParticleShape {
    Cone,   // from a disc of Radius facing +Z, spreading up to Angle at the rim
    Sphere, // from inside a ball of Radius, outwards
    Box,    // from inside BoxSize, along +Z
};

template <>
inline const EnumTable<ParticleShape> EnumNames<ParticleShape>{
    {ParticleShape::Cone, "Cone"}, {ParticleShape::Sphere, "Sphere"}, {ParticleShape::Box, "Box"}};

struct ParticleShapeConfig {
    ParticleShape Type = ParticleShape::Cone;
    float Angle = 25;     // degrees, Cone: spread at the rim, 0..90
    float Radius = 1;     // m, Cone and Sphere
    Vector3 BoxSize{1.f}; // m, Box
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Type", &ParticleShapeConfig::Type);
        type.Field("Angle", &ParticleShapeConfig::Angle);
        type.Field("Radius", &ParticleShapeConfig::Radius);
        type.Field("BoxSize", &ParticleShapeConfig::BoxSize);
    }
};

struct ParticleBurst {
    float Time = 0; // s after the start of each cycle
    int Count = 10;
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Time", &ParticleBurst::Time);
        type.Field("Count", &ParticleBurst::Count);
    }
};

struct Particle {
    Vector3 Position{0.f}; // world (m)
    Vector3 Velocity{0.f}; // world (m/s)
    float Age = 0;         // s
    float Lifetime = 1;    // s; the particle dies when Age reaches it
    float StartSize = 1;   // m
    float Size = 1;        // m, after size over lifetime
    Color StartColor;
    Color Tint; // after colour over lifetime
};

class ParticleSystem : public Component {
public:
    // Main.
    float Duration = 5; // s, length of one cycle
    bool Looping = true;
    bool PlayOnAwake = true;
    MinMaxFloat StartLifetime{5}; // s
    MinMaxFloat StartSpeed{5};    // m/s
    MinMaxFloat StartSize{1};     // m
    MinMaxColor StartColor;
    float GravityModifier = 0;    // multiples of 9.81 m/s^2 downwards
    int MaxParticles = 1000;      // emission stops while this many are alive
    std::uint32_t RandomSeed = 0; // 0: seeded once from Random::Global() when created

    // Emission.
    float EmissionRateOverTime = 10;    // particles per second while playing
    float EmissionRateOverDistance = 0; // particles per metre the object moves while playing
    std::vector<ParticleBurst> Bursts;
    ParticleShapeConfig Shape;

    // Over lifetime (t = Age / Lifetime, 0..1).
    bool SizeOverLifetimeEnabled = false;
    AnimationCurve SizeOverLifetime; // multiplier of StartSize over t
    bool ColorOverLifetimeEnabled = false;
    Color ColorOverLifetimeStart;           // multiplier of StartColor at t = 0 ...
    Color ColorOverLifetimeEnd{1, 1, 1, 0}; // ... blending to this at t = 1

    // Drawing.
    Ref<engine::Material> Material; // colour and texture of the sprites; null: soft white discs
    EffectBlend Blend = EffectBlend::Alpha;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, bool clear = false);
    // Removes every live particle (of the children too when asked).
    void Clear(bool withChildren = true);
    bool IsPlaying() const { return _Playing; }
    bool IsEmitting() const { return _Playing && _Emitting; }
    // Seconds into the current cycle.
    float SystemTime() const { return _Time; }

    // `count` particles now, as the shape and start values give them.
    void Emit(int count);
    // `count` particles with the overrides in `params`.
    void Emit(const ParticleEmitParams& params, int count = 1);

    int ParticleCount() const { return static_cast<int>(_Particles.size()); }
    const std::vector<Particle>& Particles() const { return _Particles; }
    // World box around the live particles as of the last Simulate; empty without particles.
    const engine::Bounds& Bounds() const { return _Bounds; }
    // Drawn by some camera in the last rendered frame.
    bool IsVisible() const;

    // Advances the system by `deltaSeconds`: ages, moves and removes particles, then emits.
    // The render system calls it every frame; tests may call it directly. An idle system
    // returns at once.
    void Simulate(float deltaSeconds);
    // Nothing alive and not playing: simulating changes nothing (Play() takes the object's
    // position anew), so the render system skips it without touching its object.
    bool IsIdle() const { return _Particles.empty() && !_Playing; }
    // Restarts the random sequence.
    void SetRandomSeed(std::uint64_t seed) { _Random.Seed(seed); }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Duration", &ParticleSystem::Duration);
        type.Field("Looping", &ParticleSystem::Looping);
        type.Field("PlayOnAwake", &ParticleSystem::PlayOnAwake);
        type.Field("StartLifetime", &ParticleSystem::StartLifetime);
        type.Field("StartSpeed", &ParticleSystem::StartSpeed);
        type.Field("StartSize", &ParticleSystem::StartSize);
        type.Field("StartColor", &ParticleSystem::StartColor);
        type.Field("GravityModifier", &ParticleSystem::GravityModifier);
        type.Field("MaxParticles", &ParticleSystem::MaxParticles);
        type.Field("RandomSeed", &ParticleSystem::RandomSeed);
        type.Field("EmissionRateOverTime", &ParticleSystem::EmissionRateOverTime);
        type.Field("EmissionRateOverDistance", &ParticleSystem::EmissionRateOverDistance);
        type.Field("Bursts", &ParticleSystem::Bursts);
        type.Field("Shape", &ParticleSystem::Shape);
        type.Field("SizeOverLifetimeEnabled", &ParticleSystem::SizeOverLifetimeEnabled);
        type.Field("SizeOverLifetime", &ParticleSystem::SizeOverLifetime);
        type.Field("ColorOverLifetimeEnabled", &ParticleSystem::ColorOverLifetimeEnabled);
        type.Field("ColorOverLifetimeStart", &ParticleSystem::ColorOverLifetimeStart);
        type.Field("ColorOverLifetimeEnd", &ParticleSystem::ColorOverLifetimeEnd);
        type.Field("Material", &ParticleSystem::Material);
        type.Field("Blend", &ParticleSystem::Blend);
    }

private:
    friend class RenderSystem;
    template <class F>
    void ForEachInTree(F&& action);
    void Restart();
    // False when the system is full; true when a particle left or the quality thinned it away.
    bool EmitOne(const ParticleEmitParams* params);
    void Apply(Particle& particle) const;  // size and colour over lifetime
    void EmitBursts(float from, float to); // bursts timed in [from, to)
    void Pack(std::vector<ParticleVertex>& out) const;

    std::vector<Particle> _Particles;
    engine::Bounds _Bounds;
    Random _Random{1};
    Vector3 _LastPosition{0.f};
    double _RateCarry = 0; // fractional particles owed by the rates
    float _ShareCarry = 0; // quality: fractional particles let through, see EmitOne
    float _Time = 0;
    bool _Playing = false;
    bool _Emitting = false;

    RenderSystem* _System = nullptr;
    int _SystemSlot = -1;
    std::uint64_t _VisibleFrame = 0;
    std::uint32_t _PackedFirst = 0; // where this frame's vertices start in the frame buffer
};

} // namespace engine
