#pragma once
// A behaviour or data block attached to one scene object. The scene calls its hooks:
//   OnCreate     once, when its object is first active in the hierarchy (before OnEnable)
//   OnEnable     each time it becomes enabled on an active object
//   OnStart      once, before its first OnUpdate or OnFixedUpdate
//   OnFixedUpdate, OnUpdate, OnLateUpdate   every fixed step / frame / after the frame's updates
//   OnCollision*, OnTrigger*, OnJointBreak  from the physics world
//   OnMarkedDestroyed  at once, when it or its object is destroyed (the teardown hooks wait)
//   OnDisable    when it stops being enabled and active (also before OnDestroy)
//   OnDestroy    once, at teardown, if OnCreate ran
// Hooks are public virtuals; override only what you need: a component whose type does not
// override OnUpdate is never visited in the update loop.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
struct Collision;
class Collider;

enum HookFlags : std::uint32_t {
    HookFixedUpdate = 1u << 0,
    HookUpdate = 1u << 1,
    HookLateUpdate = 1u << 2,
    HookAll = 0xffffffffu,
};

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& GetObject() const { return *_Owner; }
    Transform& GetTransform() const;

    bool Enabled() const { return _Enabled; }
    // Toggles the component; hooks fire once per transition and only on an active object.
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const { return _Live && IsAlive(); }
    bool HasStarted() const { return _Started; }

    // Shortcuts to the owner's look-ups.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

    // Lower runs first when a tree is created: scene singletons use -1 so they register
    // before anything that asks for them.
    virtual int CreationPriority() const { return 0; }

    // Lifecycle hooks.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFixedUpdate() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Runs inside Scene::Destroy, once everything destroyed with it reads as dead. Components
    // that take part in a service's world (bodies, colliders, joints, wheels) leave it here,
    // so a thing destroyed in a fixed step is not simulated, touched or hit by a query in the
    // next one; the disable and destroy hooks still come at the end of the frame.
    virtual void OnMarkedDestroyed() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnJointBreak(float /*breakForce*/) {}

    // Routines run on this component's scene; see Routine.h.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();
    void TrackRoutine(std::shared_ptr<RoutineState> state);

    // Delayed named calls: runs the method registered under `method` for this component's
    // type after `delaySeconds` of scaled time, until the object is destroyed or the scene
    // unloads. An unknown name logs an error and schedules nothing.
    void Invoke(std::string_view method, float delaySeconds);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

    std::uint32_t HookMask() const { return _Hooks; }

    // Which per-frame hooks a type overrides (decided at compile time).
    template <class T>
    static constexpr std::uint32_t HookMaskOf() {
        std::uint32_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)()>) mask |= HookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)()>) mask |= HookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)()>) mask |= HookLateUpdate;
        return mask;
    }

private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* _Owner = nullptr;
    std::uint32_t _Hooks = HookAll;
    bool _Enabled = true;
    bool _Created = false;
    bool _Started = false;
    bool _Live = false;          // OnEnable ran without a matching OnDisable
    bool _StartQueued = false;
    bool _TornDown = false;
    int _ListSlot[3] = {-1, -1, -1};
    // Newest first, linked through RoutineState::NextOfOwner: tracking a routine allocates nothing.
    std::shared_ptr<RoutineState> _Routines;
};

} // namespace engine

// The look-up shortcuts above are defined at the end of SceneObject.h.
#include "engine/core/SceneObject.h"
