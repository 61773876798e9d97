#pragma once
// Per-call overrides for ParticleSystem::Emit: each value set here replaces what the system
// would pick for the new particles. Positions and velocities are in world space.
#include <optional>

#include "engine/core/Math.h"

namespace engine {

struct ParticleEmitParams {
    std::optional<Vector3> Position;    // m, world
    std::optional<Vector3> Velocity;    // m/s, world
    std::optional<float> StartSize;     // m
    std::optional<float> StartLifetime; // s
    std::optional<Color> StartColor;
};

} // namespace engine
