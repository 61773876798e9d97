/*
 * Registers the level scripts one by one under strings equal to their class names. The strings are
 * separate from the classes, so renaming a class leaves its registered name unchanged until the
 * string is edited too.
 */
#include "game/game/LevelTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/game/AttachTo.h"
#include "game/game/DeleteMe.h"
#include "game/game/DestroyMe.h"
#include "game/game/FPSCounter.h"
#include "game/game/MoveRB.h"
#include "game/game/RotateRB.h"
#include "game/game/SceneChangerManager.h"
#include "game/game/ScrollSnow.h"
#include "game/game/SnowCheck.h"
#include "game/game/loadIce.h"

namespace game {

void RegisterLevelTypes() {
    // The bool only gives the static something to initialize; the registrations are the lambda's
    // side effect, on the first call.
    static const bool registered = [] {
        engine::TypeRegistry::RegisterComponent<SnowCheck>("SnowCheck");
        engine::TypeRegistry::RegisterComponent<loadIce>("loadIce");
        engine::TypeRegistry::RegisterComponent<ScrollSnow>("ScrollSnow");
        engine::TypeRegistry::RegisterComponent<MoveRB>("MoveRB");
        engine::TypeRegistry::RegisterComponent<RotateRB>("RotateRB");
        engine::TypeRegistry::RegisterComponent<SceneChangerManager>("SceneChangerManager");
        engine::TypeRegistry::RegisterComponent<DestroyMe>("DestroyMe");
        engine::TypeRegistry::RegisterComponent<DeleteMe>("DeleteMe");
        engine::TypeRegistry::RegisterComponent<FPSCounter>("FPSCounter");
        engine::TypeRegistry::RegisterComponent<AttachTo>("AttachTo");
        return true;
    }();
    (void)registered;
}

} // namespace game
