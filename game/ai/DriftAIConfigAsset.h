#pragma once
// The shared configuration of drift drivers: the common record and the drift driver's own.
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/DriftAIConfig.h"

namespace game {

class DriftAIConfigAsset : public BaseAIConfigAsset {
public:
    game::DriftAIConfig DriftAIConfig;

    template <class B>
    static void Reflect(B& type) {
        BaseAIConfigAsset::Reflect(type);
        type.Field("DriftAIConfig", &DriftAIConfigAsset::DriftAIConfig);
    }
};

} // namespace game
