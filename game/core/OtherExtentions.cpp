/*
 * Passes activation and layer changes on to scene objects, reached from a component, an optional
 * reference or a parent's transform.
 */
#include "game/core/OtherExtentions.h"

#include "engine/core/Transform.h"

namespace game {

void OtherExtentions::SetActive(engine::Component& component, bool value) { component.GetObject().SetActive(value); }

void OtherExtentions::SetActive(const engine::Ref<engine::SceneObject>& object, bool value) {
    if (object) object->SetActive(value);
}

void OtherExtentions::SetLayerRecursively(engine::SceneObject& object, int layer) {
    object.SetLayer(layer);
    // An object without children ends the recursion.
    for (engine::Transform* child : object.GetTransform().Children()) SetLayerRecursively(child->GetObject(), layer);
}

} // namespace game
