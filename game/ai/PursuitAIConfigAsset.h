#pragma once
// The shared configuration of pursuit drivers: the common record and the pursuit driver's own.
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/PursuitAIConfig.h"

namespace game {

class PursuitAIConfigAsset : public BaseAIConfigAsset {
public:
    game::PursuitAIConfig PursuitAIConfig;

    template <class B>
    static void Reflect(B& type) {
        BaseAIConfigAsset::Reflect(type);
        type.Field("PursuitAIConfig", &PursuitAIConfigAsset::PursuitAIConfig);
    }
};

} // namespace game
