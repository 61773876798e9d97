#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSystem.h"

namespace engine {
namespace {

constexpr float Gravity = 9.81f;         // m/s^2
constexpr double RateTolerance = 1e-6;   // rate sums that fall a hair short still emit
constexpr float MinimumDuration = 1e-3f; // s, keeps a looping cycle from spinning

Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Systems on `object` and its active descendants, in find order, without collecting them
// first: playing a collision burst every contact must not allocate.
template <class F>
void VisitSystems(SceneObject& object, F& action) {
    if (!object.IsAlive() || !object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
        if (!component->IsAlive()) continue;
        if (auto* system = dynamic_cast<ParticleSystem*>(component.get())) action(*system);
    }
    for (Transform* child : object.GetTransform().Children()) VisitSystems(child->GetObject(), action);
}

} // namespace

template <class F>
void ParticleSystem::ForEachInTree(F&& action) {
    VisitSystems(GetObject(), action);
}

void ParticleSystem::OnCreate() {
    _Random.Seed(RandomSeed != 0 ? RandomSeed
                                 : (static_cast<std::uint64_t>(Random::Global().NextUInt32()) << 32 |
                                    Random::Global().NextUInt32()));
}

void ParticleSystem::OnEnable() {
    // The whole allowance before the first emission, which may come mid-drive (dust on a
    // surface first met); the render system keeps room for it in its frame lists too.
    _Particles.reserve(static_cast<std::size_t>(std::max(MaxParticles, 0)));
    GetObject().GetScene().Service<RenderSystem>().Add(*this);
    if (PlayOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    if (_System != nullptr) _System->Remove(*this);
    Stop(false, true);
}

void ParticleSystem::Restart() {
    _Time = 0;
    _RateCarry = 0;
    _LastPosition = GetTransform().Position();
    _Playing = true;
    _Emitting = true;
    if (RandomSeed != 0) _Random.Seed(RandomSeed);
}

void ParticleSystem::Play(bool withChildren) {
    auto play = [](ParticleSystem& system) {
        if (!system.IsActiveAndEnabled()) return;
        if (!system._Playing || !system.Looping) system.Restart();
    };
    if (withChildren)
        ForEachInTree(play);
    else
        play(*this);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    auto stop = [clear](ParticleSystem& system) {
        system._Playing = false;
        system._Emitting = false;
        if (clear) system.Clear(false);
    };
    if (withChildren)
        ForEachInTree(stop);
    else
        stop(*this);
}

void ParticleSystem::Clear(bool withChildren) {
    auto clear = [](ParticleSystem& system) {
        system._Particles.clear();
        system._Bounds = engine::Bounds{};
    };
    if (withChildren)
        ForEachInTree(clear);
    else
        clear(*this);
}

bool ParticleSystem::IsVisible() const {
    return _System != nullptr && _System->FrameNumber() != 0 && _VisibleFrame == _System->FrameNumber();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne(nullptr);
}

void ParticleSystem::Emit(const ParticleEmitParams& params, int count) {
    for (int i = 0; i < count; ++i) EmitOne(&params);
}

bool ParticleSystem::EmitOne(const ParticleEmitParams* params) {
    if (static_cast<int>(_Particles.size()) >= MaxParticles) return false;
    // The quality level thins every kind of emission alike, evenly: each request adds the
    // share to a carry and a particle leaves whenever a whole one has built up.
    const float share = QualitySettings::Current().ParticleShare;
    if (share < 1.f) {
        _ShareCarry += share;
        if (_ShareCarry < 1.f) return true;
        _ShareCarry -= 1.f;
    }
    // Local start point and direction from the shape.
    Vector3 local(0.f);
    Vector3 direction(0, 0, 1);
    switch (Shape.Type) {
    case ParticleShape::Cone: {
        const float radial = std::sqrt(_Random.Value());
        const float around = _Random.Range(0.f, 2 * math::Pi);
        const Vector3 outward(std::cos(around), std::sin(around), 0);
        local = outward * (radial * std::max(Shape.Radius, 0.f));
        // With no radius the spread is spread over the cone instead of set by the rim.
        const float fraction = Shape.Radius > 0 ? radial : std::sqrt(_Random.Value());
        const float tilt = std::clamp(Shape.Angle, 0.f, 90.f) * math::Deg2Rad * fraction;
        direction = Vector3(outward.x * std::sin(tilt), outward.y * std::sin(tilt), std::cos(tilt));
        break;
    }
    case ParticleShape::Sphere: {
        Vector3 unit(_Random.Symmetric(1), _Random.Symmetric(1), _Random.Symmetric(1));
        const float length = glm::length(unit);
        unit = length > 1e-6f ? unit / length : Vector3(0, 1, 0);
        direction = unit;
        local = unit * (std::cbrt(_Random.Value()) * std::max(Shape.Radius, 0.f));
        break;
    }
    case ParticleShape::Box:
        local = Vector3(_Random.Symmetric(0.5f) * Shape.BoxSize.x, _Random.Symmetric(0.5f) * Shape.BoxSize.y,
                        _Random.Symmetric(0.5f) * Shape.BoxSize.z);
        break;
    }
    const Transform& transform = GetTransform();
    Particle particle;
    particle.Position = params && params->Position ? *params->Position : transform.TransformPoint(local);
    if (params && params->Velocity)
        particle.Velocity = *params->Velocity;
    else
        particle.Velocity = transform.Rotation() * direction * StartSpeed.Evaluate(_Random);
    particle.Lifetime =
        std::max(params && params->StartLifetime ? *params->StartLifetime : StartLifetime.Evaluate(_Random), 1e-4f);
    particle.StartSize = params && params->StartSize ? *params->StartSize : StartSize.Evaluate(_Random);
    particle.StartColor = params && params->StartColor ? *params->StartColor : StartColor.Evaluate(_Random);
    Apply(particle);
    // The whole allowance at once (taken when enabled; again if MaxParticles grew since): a
    // system that grew as it filled would allocate again and again in its first seconds.
    if (_Particles.size() == _Particles.capacity()) _Particles.reserve(static_cast<std::size_t>(MaxParticles));
    _Particles.push_back(particle);
    _Bounds.Encapsulate(particle.Position);
    return true;
}

void ParticleSystem::Apply(Particle& particle) const {
    const float t = std::clamp(particle.Age / particle.Lifetime, 0.f, 1.f);
    particle.Size = SizeOverLifetimeEnabled ? particle.StartSize * SizeOverLifetime.Evaluate(t) : particle.StartSize;
    particle.Tint = ColorOverLifetimeEnabled
                        ? Multiply(particle.StartColor, Color::Lerp(ColorOverLifetimeStart, ColorOverLifetimeEnd, t))
                        : particle.StartColor;
}

void ParticleSystem::EmitBursts(float from, float to) {
    for (const ParticleBurst& burst : Bursts) {
        if (burst.Time >= from && burst.Time < to) Emit(burst.Count);
    }
}

void ParticleSystem::Simulate(float deltaSeconds) {
    if (IsIdle()) return;
    const float dt = std::max(deltaSeconds, 0.f);
    // Age and move; the order of particles does not matter, so the dead are swapped out.
    const Vector3 fall(0, -Gravity * GravityModifier * dt, 0);
    for (std::size_t i = 0; i < _Particles.size();) {
        Particle& particle = _Particles[i];
        particle.Age += dt;
        if (particle.Age >= particle.Lifetime) {
            particle = _Particles.back();
            _Particles.pop_back();
            continue;
        }
        particle.Velocity += fall;
        particle.Position += particle.Velocity * dt;
        Apply(particle);
        ++i;
    }

    const Vector3 position = GetTransform().Position();
    if (_Playing && _Emitting) {
        const float duration = std::max(Duration, MinimumDuration);
        const float from = _Time;
        float to = _Time + dt;
        _RateCarry +=
            static_cast<double>(std::max(EmissionRateOverTime, 0.f)) * dt +
            static_cast<double>(std::max(EmissionRateOverDistance, 0.f)) * glm::distance(position, _LastPosition);
        const auto owed = static_cast<int>(std::floor(_RateCarry + RateTolerance));
        if (owed > 0) {
            _RateCarry = std::max(_RateCarry - owed, 0.0);
            // Spread along the way the object moved this frame, so fast emitters leave a line.
            const Vector3 step = position - _LastPosition;
            for (int k = 0; k < owed; ++k) {
                const std::size_t before = _Particles.size();
                if (!EmitOne(nullptr)) break; // full
                if (_Particles.size() == before) continue; // thinned by the quality level
                const float back = static_cast<float>(owed - 1 - k) / static_cast<float>(owed);
                _Particles.back().Position -= step * back;
            }
        }
        EmitBursts(from, std::min(to, duration));
        if (to >= duration) {
            if (Looping) {
                to = std::fmod(to, duration);
                EmitBursts(0, to);
            } else {
                to = duration;
                _Emitting = false;
            }
        }
        _Time = to;
    }
    _LastPosition = position;
    if (_Playing && !_Emitting && _Particles.empty()) _Playing = false;

    _Bounds = engine::Bounds{};
    float largest = 0;
    for (const Particle& particle : _Particles) {
        _Bounds.Encapsulate(particle.Position);
        largest = std::max(largest, std::abs(particle.Size));
    }
    _Bounds.Expand(largest * 0.5f);
}

void ParticleSystem::Pack(std::vector<ParticleVertex>& out) const {
    for (const Particle& particle : _Particles) out.push_back({particle.Position, particle.Size, particle.Tint});
}

} // namespace engine
