/*
 * Puts a light on its scene's render system when enabled and takes it off when disabled.
 */
#include "engine/render/Light.h"

#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"

namespace engine {

void Light::OnEnable() { GetObject().GetScene().Service<RenderSystem>().Add(*this); }

void Light::OnDisable() {
    if (_System != nullptr) _System->Remove(*this);
}

} // namespace engine
