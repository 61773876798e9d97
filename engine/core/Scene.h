#pragma once
// Owns the scene objects of one world and runs their hooks. A live scene runs hooks; a
// template scene (live = false) only stores objects, such as a prefab's tree.
//
// Creation order for a tree that becomes active at once (a load, an instantiate, an
// activation): components sorted by CreationPriority, then parent before child in find
// order, each created and then enabled. Start hooks run later, in the same order, before
// the component's first fixed or frame update.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneService.h"

namespace engine {

struct MethodEntry;

class Scene {
public:
    explicit Scene(bool live = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool IsLive() const { return _Live; }
    std::string Name;
    int BuildIndex = -1;

    // A new active object at the root (or under `parent`); hooks of components added later
    // run at once.
    SceneObject& CreateObject(std::string name = "Object", Transform* parent = nullptr);
    // For loaders: an object whose hooks wait until Awaken is called on its tree's root.
    SceneObject& CreatePendingObject(std::string name, Transform* parent);
    // Runs creation for pending trees, all of them together (see the order above).
    void Awaken(const std::vector<SceneObject*>& roots);

    // Deferred destroy: the object (with its subtree) or component reads as null at once,
    // leaves every loop and stops its routines; disable/destroy hooks and memory release
    // come at the end of the frame.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Runs pending teardowns; the runtime calls it at the end of every frame.
    void FlushDestroyed();
    // Destroys every root not marked to survive loads and tears them down now.
    void UnloadContent();

    const std::vector<Transform*>& RootTransforms() const { return _Roots; }
    std::vector<SceneObject*> Roots() const;
    std::size_t ObjectCount() const { return _Objects.size(); }

    // Scene-wide finds, roots in scene order, each tree in find order.
    template <class T> T* FindFirst(bool includeInactive = false) const {
        for (Transform* root : _Roots) {
            if (T* found = root->GetObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Transform* root : _Roots) root->GetObject().GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    // First active object with this name anywhere, or a '/'-path from a root ("Car/Body").
    SceneObject* Find(std::string_view nameOrPath) const;

    // Services: created on first request.
    template <class T> T& Service() {
        if (T* existing = FindService<T>()) return *existing;
        auto service = std::make_unique<T>(*this);
        T& ref = *service;
        _Services.push_back(std::move(service));
        return ref;
    }
    template <class T> T* FindService() const {
        for (const auto& service : _Services) {
            if (auto* typed = dynamic_cast<T*>(service.get())) return typed;
        }
        return nullptr;
    }

    // Frame phases, driven by the runtime.
    void RunStarts();
    void RunFixedUpdate();
    void RunServicesFixedStep(float fixedDeltaTime);
    void RunServicesBeginFrame();
    void RunUpdate();
    void RunLateUpdate();
    void RunServicesRender();
    void RunDueInvokes(double now);

    RoutineScheduler& Routines() { return _Routines; }

    // Delayed named calls (see Component::Invoke).
    void ScheduleInvoke(Component& component, const MethodEntry& method, double dueAt);
    void CancelInvokes(const Component& component, std::string_view method);
    bool IsInvoking(const Component& component, std::string_view method) const;
    std::size_t PendingInvokeCount() const;

    // Number of components in each per-frame loop (for tests and benchmarks).
    std::size_t UpdateListSize(int list) const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    enum List { FixedList = 0, UpdateList = 1, LateList = 2 };

    void AddRoot(SceneObject& object);
    void RemoveRoot(SceneObject& object);
    std::vector<Transform*>& MutableRootTransforms() { return _Roots; }

    void RefreshActivation(SceneObject& root);
    void CreateAndEnable(std::vector<Component*>& components);
    void Enable(Component& component);
    void Disable(Component& component);
    void AddToLists(Component& component);
    void RemoveFromLists(Component& component);
    void RunList(List list, void (Component::*hook)());
    void Compact(List list);
    void KillComponent(Component& component);
    void TearDownObject(SceneObject& object);
    void TearDownComponent(Component& component);
    void ReleaseObject(SceneObject& object);

    struct Invocation {
        Ref<Component> Target;
        const MethodEntry* Method;
        double DueAt;
    };

    bool _Live;
    std::vector<std::unique_ptr<SceneObject>> _Objects;
    std::vector<Transform*> _Roots;
    std::vector<Component*> _Lists[3];
    int _Holes[3] = {0, 0, 0};
    int _Iterating[3] = {0, 0, 0};
    std::vector<Ref<Component>> _PendingStarts, _StartScratch;
    struct Doomed {
        SceneObject* Object;
        Component* Part;
    };
    std::vector<Doomed> _DestroyQueue;
    std::vector<Invocation> _InvocationScratch;
    std::vector<Invocation> _Invocations;
    std::vector<std::unique_ptr<SceneService>> _Services;
    RoutineScheduler _Routines;
};

} // namespace engine
