#pragma once
// Transform shortcuts: replace one coordinate of a position, and walks up the parent chain.
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace game {

struct TransformExtensions {
    // Replace one coordinate of the world position, keeping the other two.
    static void SetGlobalX(engine::Transform& transform, float value);
    static void SetGlobalY(engine::Transform& transform, float value);
    static void SetGlobalZ(engine::Transform& transform, float value);
    // Replace one coordinate of the local position, keeping the other two.
    static void SetLocalX(engine::Transform& transform, float value);
    static void SetLocalY(engine::Transform& transform, float value);
    static void SetLocalZ(engine::Transform& transform, float value);
    // Replace one coordinate of a UI element's anchored position: X and Y of the 2D
    // position, Z of the 3D one.
    static void SetAnchoredX(engine::RectTransform& rect, float value);
    static void SetAnchoredY(engine::RectTransform& rect, float value);
    static void SetAnchoredZ(engine::RectTransform& rect, float value);

    // True when `parent` is a strict ancestor of `tr` (so false for tr itself).
    static bool CheckParent(const engine::Transform& tr, const engine::Transform& parent);

    // The T on the highest strict ancestor of `tr` that has one, or null. `tr`'s own object
    // is not looked at.
    template <class T>
    static T* GetTopmostParentComponent(const engine::Transform& tr) {
        T* topmost = nullptr;
        for (const engine::Transform* ancestor = tr.Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
            if (T* found = ancestor->GetObject().GetComponent<T>()) topmost = found;
        }
        return topmost;
    }
};

} // namespace game
