/*
 * Shows the canvas before scheduling KillMe, which Invoke is given by the name Reflect registers.
 */
#include "game/game/DestroyMe.h"

#include "engine/core/Scene.h"
#include "game/core/OtherExtentions.h"

namespace game {

void DestroyMe::OnCreate() {
    OtherExtentions::SetActive(delayCanvas, true);
    Invoke("KillMe", Lifetime);
}

void DestroyMe::KillMe() { GetObject().GetScene().Destroy(GetObject()); }

} // namespace game
