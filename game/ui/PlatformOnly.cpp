/*
 * Compares platform and OnPhones once, at creation; a match leaves the object untouched.
 */
#include "game/ui/PlatformOnly.h"

#include "engine/core/SceneObject.h"
#include "game/core/GameSettings.h"

namespace game {

void PlatformOnly::OnCreate() {
    if (GameSettings::IsMobilePlatform() != OnPhones) GetObject().SetActive(false);
}

} // namespace game
