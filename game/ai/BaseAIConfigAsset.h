#pragma once
// A shared AI configuration, a content asset ("ai/RaceAI"): any number of drivers and paths
// name it, and all of them read the one record. The race, drift and pursuit forms add their
// driver's own record.
#include "engine/data/Asset.h"
#include "game/ai/BaseAIConfig.h"

namespace game {

class BaseAIConfigAsset : public engine::Asset {
public:
    BaseAIConfig AIConfig;

    template <class B>
    static void Reflect(B& type) {
        type.Field("AIConfig", &BaseAIConfigAsset::AIConfig);
    }
};

} // namespace game
