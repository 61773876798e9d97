#include "game/game/DestroyMe.h"

#include "engine/core/Scene.h"

namespace game {

void DestroyMe::OnCreate() {
    if (delayCanvas) delayCanvas->SetActive(true);
    Invoke("KillMe", Lifetime);
}

void DestroyMe::KillMe() { GetObject().GetScene().Destroy(GetObject()); }

} // namespace game
