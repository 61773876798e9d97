#pragma once
// Scene-object shortcuts.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace game {

struct OtherExtentions {
    // Activates or deactivates the whole object that holds `component`.
    static void SetActive(engine::Component& component, bool value);
    // Shows or hides `object` when the reference is set (an optional designer reference).
    static void SetActive(const engine::Ref<engine::SceneObject>& object, bool value);
    // Gives `object` and then every descendant, depth first, the layer `layer` (0..31).
    static void SetLayerRecursively(engine::SceneObject& object, int layer);
};

} // namespace game
