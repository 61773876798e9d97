/*
 * Fills the type registry in one pass: the engine's render, audio and UI types, then the game's
 * groups through their own functions, with the game controller, road, roadside and spectator
 * components registered directly. The level scripts come in through RegisterLevelTypes, so one
 * call here covers them too.
 */
#include "game/game/GameTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/ads/AdvertisingTypes.h"
#include "game/ai/AiTypes.h"
#include "game/camera/CameraTypes.h"
#include "game/core/CoreTypes.h"
#include "game/damage/DamageTypes.h"
#include "game/fx/FxTypes.h"
#include "game/game/GameController.h"
#include "game/game/LevelTypes.h"
#include "game/game/RaceSpectator.h"
#include "game/game/RoadBuilder.h"
#include "game/game/RoadsideRow.h"
#include "game/player/PlayerTypes.h"
#include "game/ui/HudTypes.h"

namespace game {

void RegisterGameTypes() {
    // The initializer of a function-local static runs once, even with several threads calling, so
    // later calls register nothing again.
    static const bool registered = [] {
        // The engine types content names beside the game's.
        engine::RegisterRenderTypes();
        engine::RegisterAudioTypes();
        engine::RegisterUiTypes();
        RegisterCoreTypes();
        RegisterDamageTypes();
        RegisterPlayerTypes();
        RegisterCameraTypes();
        RegisterFxTypes();
        RegisterHudTypes();
        RegisterAdvertisingTypes();
        engine::TypeRegistry::RegisterComponent<GameController>("GameController");
        RegisterLevelTypes();
        RegisterAiTypes();
        engine::TypeRegistry::RegisterComponent<RoadBuilder>("RoadBuilder");
        engine::TypeRegistry::RegisterComponent<RoadsideRow>("RoadsideRow");
        engine::TypeRegistry::RegisterComponent<RaceSpectator>("RaceSpectator");
        return true;
    }();
    (void)registered;
}

} // namespace game
