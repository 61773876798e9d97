#pragma once
// A bike's wheel: a Wheel whose visual only spins about its axle; the bike's forks carry it
// (they follow the suspension and the steering). A hit that pushes the wheel pushes its
// visual by the same offset.
#include "game/core/Wheel.h"

namespace game {

class BikeWheel : public Wheel {
public:
    // The moveable part's move, then the visual wheel shifted by the same offset.
    void MoveObject(const engine::Vector3& damageVelocity) override;
    // While the bike is visible: the spin from the rpm, about the right axis only.
    void OnLateUpdate() override;

    template <class B>
    static void Reflect(B& type) {
        Wheel::Reflect(type);
    }
};

} // namespace game
