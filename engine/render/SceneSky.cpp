/*
 * Puts the component's sky into its scene's render system on enable and a default one back on
 * disable.
 */
#include "engine/render/SceneSky.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void SceneSky::OnEnable() { GetObject().GetScene().Service<RenderSystem>().Sky = Sky; }

void SceneSky::OnDisable() {
    if (RenderSystem* system = GetObject().GetScene().FindService<RenderSystem>()) system->Sky = SkyConfig{};
}

} // namespace engine
