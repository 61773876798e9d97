#pragma once
// Game-wide designer settings (content/settings/GameSettings.json), reached through B.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Asset.h"
#include "game/core/Layer.h"
#include "game/core/MeasurementSystem.h"

namespace game {

class GameSettings : public engine::Asset {
public:
    // Unit of every speed shown to the player.
    MeasurementSystem EnumMeasurementSystem = MeasurementSystem::KM;
    // Layer of the extra collider by which AI drivers see vehicles.
    Layer LayerForAiDetection{0};
    // Vehicle templates the game controller may spawn ("prefabs/Car"): the templates' root
    // objects until the vehicle component exists to type them.
    std::vector<engine::Ref<engine::SceneObject>> AvailableVehicles;
    // m: a vehicle below this height has fallen off the world and is put back where it last
    // stood on its wheels.
    float KillHeight = -50;

    // True in a phone build, or on a desktop started with --mobile: the player controller,
    // menus and controls then behave as on a phone.
    static bool IsMobilePlatform();
    // Called by the desktop executable for --mobile; a phone build is mobile regardless.
    static void SetMobileOverride(bool mobile);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("EnumMeasurementSystem", &GameSettings::EnumMeasurementSystem);
        type.Field("LayerForAiDetection", &GameSettings::LayerForAiDetection);
        type.Field("AvailableVehicles", &GameSettings::AvailableVehicles);
        type.Field("KillHeight", &GameSettings::KillHeight);
    }

private:
    static bool _MobileOverride;
};

} // namespace game
