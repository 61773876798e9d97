#pragma once
// Position, rotation and scale of a scene object, local to its parent, with the world pose
// derived and cached. Children are kept in sibling order. Every pose write bumps a global
// generation so that services (physics, renderer) can tell cheaply whether an object moved.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : _Owner(&owner) { Touch(); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& GetObject() const { return *_Owner; }
    // The owning object's life token, so a Ref<Transform> dies with its object.
    const std::shared_ptr<LifeToken>& Life() const;

    // Hierarchy. A null parent makes the object a scene root (appended to the roots).
    Transform* Parent() const { return _Parent; }
    void SetParent(Transform* parent, bool keepWorldPose = true);
    const std::vector<Transform*>& Children() const { return _Children; }
    int ChildCount() const { return static_cast<int>(_Children.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform& Root();
    // True when this is `ancestor` or lies below it.
    bool IsChildOf(const Transform& ancestor) const;
    // Finds a descendant by a '/'-separated path of names ("Body/Hood"), or null.
    Transform* Find(std::string_view path) const;

    // Local pose.
    const glm::vec3& LocalPosition() const { return _LocalPosition; }
    const glm::quat& LocalRotation() const { return _LocalRotation; }
    const glm::vec3& LocalScale() const { return _LocalScale; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    void SetPosition(const glm::vec3& position);
    void SetRotation(const glm::quat& rotation);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;

    // Space conversions: points use the full pose, directions rotation only, vectors
    // rotation and scale.
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;
    glm::vec3 TransformVector(const glm::vec3& vector) const;
    glm::vec3 InverseTransformVector(const glm::vec3& vector) const;
    const glm::mat4& LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    // Generation of the last pose write to this transform or any ancestor.
    std::uint64_t PoseGeneration() const;
    static std::uint64_t CurrentGeneration() { return _Generation; }
    // Counts every change of any transform's parent or sibling order, so services can tell
    // cheaply whether a hierarchy they walked may have changed.
    static std::uint64_t HierarchyGeneration() { return _HierarchyGeneration; }

private:
    friend class SceneObject;
    friend class Scene;
    void Touch() { _OwnGeneration = ++_Generation; }
    void Refresh() const;
    void DetachFromParent();

    SceneObject* _Owner;
    Transform* _Parent = nullptr;
    std::vector<Transform*> _Children;
    glm::vec3 _LocalPosition{0.f};
    glm::quat _LocalRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 _LocalScale{1.f};
    std::uint64_t _OwnGeneration = 0;

    mutable std::uint64_t _CachedAt = 0;
    mutable glm::vec3 _WorldPosition{0.f};
    mutable glm::quat _WorldRotation{1.f, 0.f, 0.f, 0.f};
    mutable glm::mat4 _WorldMatrix{1.f};

    static inline std::uint64_t _Generation = 1;
    static inline std::uint64_t _HierarchyGeneration = 1;
};

} // namespace engine
