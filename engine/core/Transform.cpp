/*
 * Stores each pose as local position, rotation and scale, and derives the world pose on demand.
 * Setters write local values and call Touch; reads of world position, rotation and matrix go
 * through Refresh, which rebuilds its cache when the generation found along the parent chain has
 * changed. World setters first convert into the parent's space. Reparenting and sibling moves edit
 * the parent's child list, or the scene's root list for a node without a parent.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

// Hands out the owner's token, so a transform has no lifetime apart from its object.
const std::shared_ptr<LifeToken>& Transform::Life() const { return _Owner->Life(); }

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _Children[static_cast<std::size_t>(index)];
}

// Takes the newest stamp from this node up to the root, so a moved ancestor makes its descendants
// stale without visiting them. This relies on stamps that rise across the whole tree: with 7 here
// and 5 on the parent, restamping the parent 6 would leave the maximum at 7 and go unnoticed,
// while 8 is seen.
std::uint64_t Transform::PoseGeneration() const {
    std::uint64_t generation = _OwnGeneration;
    for (const Transform* t = _Parent; t != nullptr; t = t->_Parent) generation = std::max(generation, t->_OwnGeneration);
    return generation;
}

void Transform::Refresh() const {
    const std::uint64_t generation = PoseGeneration();
    if (_CachedAt == generation) return;
    // Acts on a point from right to left: scale, then rotation, then translation.
    const glm::mat4 local = glm::translate(glm::mat4(1.f), _LocalPosition) * glm::mat4_cast(_LocalRotation) *
                            glm::scale(glm::mat4(1.f), _LocalScale);
    if (_Parent != nullptr) {
        _Parent->Refresh();
        _WorldMatrix = _Parent->_WorldMatrix * local;
        // Rotation is chained separately because the matrix also carries scale; normalizing stops
        // rounding errors from growing with depth.
        _WorldRotation = glm::normalize(_Parent->_WorldRotation * _LocalRotation);
    } else {
        _WorldMatrix = local;
        _WorldRotation = _LocalRotation;
    }
    _WorldPosition = glm::vec3(_WorldMatrix[3]);
    _CachedAt = generation;
}

// Leaves the node in neither a child list nor the root list; SetParent links it again straight
// afterwards.
void Transform::DetachFromParent() {
    if (_Parent != nullptr) {
        auto& siblings = _Parent->_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        _Parent = nullptr;
    } else {
        _Owner->GetScene().RemoveRoot(*_Owner);
    }
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == _Parent) return;
    // IsChildOf counts the node itself, so this also refuses parenting an object to itself. A
    // cycle would keep every walk up the parent chain from ending.
    if (parent != nullptr && parent->IsChildOf(*this)) {
        Log::Error("Cannot parent '" + _Owner->Name + "' under its own descendant '" + parent->_Owner->Name + "'");
        return;
    }
    if (parent != nullptr && &parent->_Owner->GetScene() != &_Owner->GetScene()) {
        Log::Error("Cannot parent '" + _Owner->Name + "' under an object of another scene");
        return;
    }
    // The world pose and active state must be read before the links change, since they are derived
    // through the old parent.
    const glm::vec3 worldPosition = Position();
    const glm::quat worldRotation = Rotation();
    const glm::vec3 worldScale = LossyScale();
    const bool wasActive = _Owner->ActiveInHierarchy();

    DetachFromParent();
    _Parent = parent;
    ++_HierarchyGeneration;
    if (parent != nullptr) {
        parent->_Children.push_back(this);
    } else {
        _Owner->GetScene().AddRoot(*_Owner);
    }
    if (keepWorldPose) {
        if (parent != nullptr) {
            _LocalPosition = parent->InverseTransformPoint(worldPosition);
            _LocalRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRotation);
            const glm::vec3 parentScale = parent->LossyScale();
            // Divides by the parent's magnitude and puts its sign back: world 6 under parent -2
            // gives 6 / 2 * -1 = -3, and -3 * -2 is 6 again. A parent scale of 0 gives local 0,
            // because its sign is 0.
            _LocalScale = worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-6f)) * glm::sign(parentScale);
        } else {
            _LocalPosition = worldPosition;
            _LocalRotation = worldRotation;
            _LocalScale = worldScale;
        }
    }
    // Needed even when the local values stay as they were, because the same local pose means
    // another world pose under a new parent.
    Touch();
    // Comes last, so hooks started by an activation change see the new parent and pose.
    _Owner->HierarchyChanged(wasActive);
}

int Transform::GetSiblingIndex() const {
    const auto& siblings = _Parent ? _Parent->_Children : _Owner->GetScene().RootTransforms();
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& siblings = _Parent ? _Parent->_Children : _Owner->GetScene().MutableRootTransforms();
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    // The node is already out of the list, so the index is its final position: moving A to 2 in A,
    // B, C leaves B, C, and inserting at 2 gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    ++_HierarchyGeneration; // the draw order of UI siblings follows it
}

// The oversized index is clamped to the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform& Transform::Root() {
    Transform* t = this;
    while (t->_Parent != nullptr) t = t->_Parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_Parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

// Follows one name per level and takes the first living child that matches, without backtracking:
// if two children are called Car and only the second has a Body, "Car/Body" gives null. An empty
// path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current != nullptr) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* child : current->_Children) {
            if (child->_Owner->IsAlive() && child->_Owner->Name == name) {
                next = child;
                break;
            }
        }
        current = next;
    }
    return const_cast<Transform*>(current);
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    _LocalPosition = position;
    Touch();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    _LocalRotation = glm::normalize(rotation);
    Touch();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    _LocalScale = scale;
    Touch();
}

void Transform::SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    _LocalPosition = position;
    _LocalRotation = glm::normalize(rotation);
    Touch();
}

glm::vec3 Transform::LocalEulerAngles() const { return math::EulerAngles(_LocalRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

glm::vec3 Transform::Position() const {
    Refresh();
    return _WorldPosition;
}

glm::quat Transform::Rotation() const {
    Refresh();
    return _WorldRotation;
}

void Transform::SetPosition(const glm::vec3& position) {
    _LocalPosition = _Parent ? _Parent->InverseTransformPoint(position) : position;
    Touch();
}

void Transform::SetRotation(const glm::quat& rotation) {
    // Solves parent * local = world for the local rotation, so the parent's inverse must stand on
    // the left.
    _LocalRotation = glm::normalize(_Parent ? glm::inverse(_Parent->Rotation()) * rotation : rotation);
    Touch();
}

// The order of the two calls does not matter, as each converts through the parent alone.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::EulerAngles() const { return math::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(math::Euler(degrees)); }

// Multiplies scales axis by axis and ignores rotation, so under a rotated parent with uneven scale
// it only approximates the scale in the world matrix.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 scale = _LocalScale;
    for (const Transform* t = _Parent; t != nullptr; t = t->_Parent) scale *= t->_LocalScale;
    return scale;
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    Refresh();
    return glm::vec3(_WorldMatrix * glm::vec4(point, 1.f));
}

// Needs a nonzero scale on each axis up the chain, because a flattened matrix has no inverse.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    Refresh();
    return glm::vec3(glm::inverse(_WorldMatrix) * glm::vec4(point, 1.f));
}

// Uses rotation alone, so the length is kept; TransformVector applies scale as well.
glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const { return Rotation() * direction; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(Rotation()) * direction;
}

glm::vec3 Transform::TransformVector(const glm::vec3& vector) const {
    Refresh();
    // A w of 0 drops the translation, so only rotation and scale act on the vector.
    return glm::vec3(_WorldMatrix * glm::vec4(vector, 0.f));
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& vector) const {
    Refresh();
    return glm::vec3(glm::inverse(_WorldMatrix) * glm::vec4(vector, 0.f));
}

const glm::mat4& Transform::LocalToWorldMatrix() const {
    Refresh();
    return _WorldMatrix;
}

glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

} // namespace engine
