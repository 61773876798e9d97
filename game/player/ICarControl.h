#pragma once
// What a car reads from its driver every physics step: the player's input and every AI
// driver implement it, so a car drives the same whoever is at the wheel.
namespace game {

class ICarControl {
public:
    virtual ~ICarControl() = default;
    virtual float Acceleration() const = 0; // throttle, 0..1
    virtual float BrakeReverse() const = 0; // brake / reverse, 0..1
    virtual float Horizontal() const = 0;   // steering, -1 full left .. 1 full right
    virtual float Pitch() const = 0;        // pitch, -1..1 (bikes)
    virtual bool HandBrake() const = 0;
    virtual bool Boost() const = 0;
};

} // namespace game
