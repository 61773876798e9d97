#pragma once
// The root settings asset, one per build, loaded by the name "Settings" (content/Settings.json).
// Read it through B, which also covers a missing asset.
#include "engine/core/Ref.h"
#include "engine/data/Asset.h"
#include "game/core/GameSettings.h"
#include "game/core/ResourcesSettings.h"

namespace game {

class Settings : public engine::Asset {
public:
    engine::Ref<game::GameSettings> GameSettings;           // "settings/GameSettings"
    engine::Ref<game::ResourcesSettings> ResourcesSettings; // "settings/ResourcesSettings"

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("GameSettings", &Settings::GameSettings);
        type.Field("ResourcesSettings", &Settings::ResourcesSettings);
    }
};

} // namespace game
