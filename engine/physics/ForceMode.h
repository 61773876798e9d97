#pragma once
// How Rigidbody::AddForce and its siblings read their vector.
namespace engine {

enum class ForceMode {
    Force,          // N (or N m): applied over the next step, scaled by the mass (or inertia)
    Impulse,        // N s (or N m s): changes the velocity at once, scaled by the mass (or inertia)
    VelocityChange, // m/s (or rad/s): changes the velocity at once, whatever the mass
    Acceleration,   // m/s^2 (or rad/s^2): applied over the next step, whatever the mass
};

} // namespace engine
