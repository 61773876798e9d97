#pragma once
// Removes its whole object Lifetime seconds after the component starts.
#include "engine/core/Component.h"

namespace game {

class DeleteMe : public engine::Component {
public:
    static constexpr float Lifetime = 3; // s of game time from start

    void OnStart() override;
    // Destroys this component's whole object.
    void KillMe();

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Method("KillMe", &DeleteMe::KillMe);
    }
};

} // namespace game
