/*
 * Makes the AI configuration assets, the driver controls and the track components known to the
 * type registry by name. Registration happens within the initialiser of a function-local static,
 * so calling the function again registers nothing twice.
 */
#include "game/ai/AiTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/ai/AIPath.h"
#include "game/ai/AITrigger.h"
#include "game/ai/BaseAIConfigAsset.h"
#include "game/ai/DriftAIConfigAsset.h"
#include "game/ai/DriftAIControl.h"
#include "game/ai/PursuitAIConfigAsset.h"
#include "game/ai/PursuitAIControl.h"
#include "game/ai/RaceAIConfigAsset.h"
#include "game/ai/RaceAIControl.h"
#include "game/ai/RaceTracker.h"

namespace game {

void RegisterAiTypes() {
    static const bool registered = [] {
        // Assets and components go through different registry calls, so a new type needs the call
        // that matches its kind. Each string here equals its class name; keep that pairing when
        // adding one.
        engine::TypeRegistry::RegisterAsset<BaseAIConfigAsset>("BaseAIConfigAsset");
        engine::TypeRegistry::RegisterAsset<RaceAIConfigAsset>("RaceAIConfigAsset");
        engine::TypeRegistry::RegisterAsset<DriftAIConfigAsset>("DriftAIConfigAsset");
        engine::TypeRegistry::RegisterAsset<PursuitAIConfigAsset>("PursuitAIConfigAsset");
        engine::TypeRegistry::RegisterComponent<AIPath>("AIPath");
        engine::TypeRegistry::RegisterComponent<AITrigger>("AITrigger");
        engine::TypeRegistry::RegisterComponent<RaceAIControl>("RaceAIControl");
        engine::TypeRegistry::RegisterComponent<DriftAIControl>("DriftAIControl");
        engine::TypeRegistry::RegisterComponent<PursuitAIControl>("PursuitAIControl");
        engine::TypeRegistry::RegisterComponent<RaceTracker>("RaceTracker");
        return true;
    }();
    (void)registered;
}

} // namespace game
