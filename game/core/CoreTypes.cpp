/*
 * Makes the game's asset and component classes known to the type registry under fixed names, in
 * one function that does its work on the first call only. Settings assets go in first, then the
 * engine's render and physics types, then the scene components. The registry holds the result;
 * nothing is kept here but a flag. A new component or settings class of this kind needs its own
 * line in the list.
 */
#include "game/core/CoreTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "game/core/AerodynamicForce.h"
#include "game/core/BikeController.h"
#include "game/core/BikeWheel.h"
#include "game/core/CarController.h"
#include "game/core/GameSettings.h"
#include "game/core/GroundDetection.h"
#include "game/core/ObjectGroundEntity.h"
#include "game/core/TerrainGroundEntity.h"
#include "game/core/TrailerController.h"
#include "game/core/LayerSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/core/SetCOMRB.h"
#include "game/core/Settings.h"
#include "game/core/VehicleController.h"
#include "game/core/Wheel.h"

namespace game {

void RegisterCoreTypes() {
    // The language runs a static local's initialiser once, even when threads race to it, so the
    // flag's value never matters, only its initialisation.
    static const bool registered = [] {
        engine::TypeRegistry::RegisterAsset<Settings>("Settings");
        engine::TypeRegistry::RegisterAsset<GameSettings>("GameSettings");
        engine::TypeRegistry::RegisterAsset<ResourcesSettings>("ResourcesSettings");
        engine::TypeRegistry::RegisterAsset<LayerSettings>("LayerSettings");
        // Ground markers refer to particle systems and terrains.
        engine::RegisterRenderTypes();
        engine::RegisterPhysicsTypes();
        // The string is the name content files use, so renaming the C++ class must leave it
        // unchanged or existing content no longer matches.
        engine::TypeRegistry::RegisterComponent<GroundDetection>("GroundDetection");
        engine::TypeRegistry::RegisterComponent<ObjectGroundEntity>("ObjectGroundEntity");
        engine::TypeRegistry::RegisterComponent<TerrainGroundEntity>("TerrainGroundEntity");
        engine::TypeRegistry::RegisterComponent<VehicleController>("VehicleController");
        engine::TypeRegistry::RegisterComponent<Wheel>("Wheel");
        engine::TypeRegistry::RegisterComponent<CarController>("CarController");
        engine::TypeRegistry::RegisterComponent<TrailerController>("TrailerController");
        engine::TypeRegistry::RegisterComponent<BikeWheel>("BikeWheel");
        engine::TypeRegistry::RegisterComponent<BikeController>("BikeController");
        engine::TypeRegistry::RegisterComponent<AerodynamicForce>("AerodynamicForce");
        engine::TypeRegistry::RegisterComponent<SetCOMRB>("SetCOMRB");
        return true;
    }();
    (void)registered;
}

} // namespace game
