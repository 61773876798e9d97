#pragma once
// Speed-unit multipliers: a speed in metres per second times one of these gives the speed
// in the unit shown to the player.
namespace game {

struct C {
    static constexpr float KPHMult = 3.6f;       // m/s to km/h
    static constexpr float MPHMult = 2.2369363f; // m/s to miles per hour
};

} // namespace game
