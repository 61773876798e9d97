/*
 * Destroys its object through a delayed call, named as Reflect registers it.
 */
#include "game/game/DeleteMe.h"

#include "engine/core/Scene.h"

namespace game {

void DeleteMe::OnStart() { Invoke("KillMe", Lifetime); }

void DeleteMe::KillMe() { GetObject().GetScene().Destroy(GetObject()); }

} // namespace game
