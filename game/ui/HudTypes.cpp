/*
 * Makes the HUD's component types known to the type registry under fixed names. The first call
 * does all the work, beginning with the engine's own UI types, and later calls fall straight
 * through.
 */
#include "game/ui/HudTypes.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/UiTypes.h"
#include "game/ui/CarStateUI.h"
#include "game/ui/DisappearingText.h"
#include "game/ui/Menu.h"
#include "game/ui/QualitySwitch.h"
#include "game/ui/TargetFrameSwitch.h"
#include "game/ui/PauseWhileActive.h"
#include "game/ui/PlatformOnly.h"

namespace game {

void RegisterHudTypes() {
    // A function-local static is initialised once, even when threads race to it, so the lambda's
    // body runs a single time however often the function is called.
    static const bool registered = [] {
        // The player's template holds the HUD's canvas, images and texts.
        engine::RegisterUiTypes();
        engine::TypeRegistry::RegisterComponent<CarStateUI>("CarStateUI");
        engine::TypeRegistry::RegisterComponent<DisappearingText>("DisappearingText");
        engine::TypeRegistry::RegisterComponent<Menu>("Menu");
        engine::TypeRegistry::RegisterComponent<QualitySwitch>("QualitySwitch");
        engine::TypeRegistry::RegisterComponent<TargetFrameSwitch>("TargetFrameSwitch");
        engine::TypeRegistry::RegisterComponent<PauseWhileActive>("PauseWhileActive");
        engine::TypeRegistry::RegisterComponent<PlatformOnly>("PlatformOnly");
        return true;
    }();
    (void)registered;
}

} // namespace game
