#pragma once
// A trigger volume along a track where AI drivers may switch on their boost: a driver that
// enters it draws once and boosts while inside when the draw falls below BoostProbability.
#include "engine/core/Component.h"

namespace game {

class AITrigger : public engine::Component {
public:
    float BoostProbability = 0; // 0..1

    bool Boost() const { return BoostProbability > 0.f; }

    template <class B>
    static void Reflect(B& type) {
        type.Field("BoostProbability", &AITrigger::BoostProbability);
    }
};

} // namespace game
