/*
 * The timed path runs SceneChanger by name, which passes sceneNumber on to SceneChangerWithValue,
 * where the load is requested.
 */
#include "game/game/SceneChangerManager.h"

#include "engine/core/Runtime.h"

namespace game {

void SceneChangerManager::OnStart() {
    if (isAutoNext) Invoke("SceneChanger", autoNextTime);
}

void SceneChangerManager::SceneChanger() { SceneChangerWithValue(sceneNumber); }

void SceneChangerManager::SceneChangerWithValue(int sceneValue) { engine::Runtime::Get().LoadScene(sceneValue); }

} // namespace game
