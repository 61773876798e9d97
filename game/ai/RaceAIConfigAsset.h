#pragma once
// The shared configuration of race drivers: the common record and the race driver's own.
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/RaceAIConfig.h"

namespace game {

class RaceAIConfigAsset : public BaseAIConfigAsset {
public:
    game::RaceAIConfig RaceAIConfig;

    template <class B>
    static void Reflect(B& type) {
        BaseAIConfigAsset::Reflect(type);
        type.Field("RaceAIConfig", &RaceAIConfigAsset::RaceAIConfig);
    }
};

} // namespace game
