/*
 * Changes one coordinate of a position by reading the whole vector, replacing one component and
 * writing it back, and tests ancestry by walking up the parent chain. The world and local setters
 * share two helpers that take the axis as an index.
 */
#include "game/core/TransformExtensions.h"

namespace game {
namespace {

// The axis is 0 for x, 1 for y and 2 for z; no other index is valid for a vec3. The write goes
// through SetPosition even when the value is unchanged.
void SetWorldCoordinate(engine::Transform& transform, int axis, float value) {
    glm::vec3 position = transform.Position();
    position[axis] = value;
    transform.SetPosition(position);
}

void SetLocalCoordinate(engine::Transform& transform, int axis, float value) {
    glm::vec3 position = transform.LocalPosition();
    position[axis] = value;
    transform.SetLocalPosition(position);
}

} // namespace

void TransformExtensions::SetGlobalX(engine::Transform& transform, float value) { SetWorldCoordinate(transform, 0, value); }
void TransformExtensions::SetGlobalY(engine::Transform& transform, float value) { SetWorldCoordinate(transform, 1, value); }
void TransformExtensions::SetGlobalZ(engine::Transform& transform, float value) { SetWorldCoordinate(transform, 2, value); }

void TransformExtensions::SetLocalX(engine::Transform& transform, float value) { SetLocalCoordinate(transform, 0, value); }
void TransformExtensions::SetLocalY(engine::Transform& transform, float value) { SetLocalCoordinate(transform, 1, value); }
void TransformExtensions::SetLocalZ(engine::Transform& transform, float value) { SetLocalCoordinate(transform, 2, value); }

// Compares addresses, starting at the parent of tr and ending at the root, whose parent is null.
// The cost grows with the depth of tr.
bool TransformExtensions::CheckParent(const engine::Transform& tr, const engine::Transform& parent) {
    for (const engine::Transform* ancestor = tr.Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
        if (ancestor == &parent) return true;
    }
    return false;
}

void TransformExtensions::SetAnchoredX(engine::RectTransform& rect, float value) {
    engine::Vector2 position = rect.AnchoredPosition();
    position.x = value;
    rect.SetAnchoredPosition(position);
}

void TransformExtensions::SetAnchoredY(engine::RectTransform& rect, float value) {
    engine::Vector2 position = rect.AnchoredPosition();
    position.y = value;
    rect.SetAnchoredPosition(position);
}

// Goes through the 3D position because the 2D one has no z; x and y are written back as read.
void TransformExtensions::SetAnchoredZ(engine::RectTransform& rect, float value) {
    engine::Vector3 position = rect.AnchoredPosition3D();
    position.z = value;
    rect.SetAnchoredPosition3D(position);
}

} // namespace game
