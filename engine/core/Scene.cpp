/*
 * Owns a scene's objects and takes their components through creation, enabling, starting,
 * per-frame hooks and teardown. Objects sit in one owning vector, while the transform tree links
 * them by plain pointers. Enabling puts a component into the lists of its frame hooks and queues
 * its start, which has to run before those hooks reach it. Destruction has two stages: objects and
 * components are marked and queued at once, and their teardown hooks and the release of memory
 * follow in a flush. Hooks may change the scene while it is being walked, so many loops work on
 * swapped-out batches, copies or indices.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/MethodTable.h"
#include "engine/core/Time.h"

namespace engine {

Scene::Scene(bool live) : _Live(live) {}

Scene::~Scene() {
    // Walks a copy, since hooks called by Destroy may change _Roots. Services are dropped last, so
    // teardown hooks can still use them.
    for (Transform* root : std::vector<Transform*>(_Roots)) Destroy(root->GetObject());
    FlushDestroyed();
    _Routines.StopAll();
    _Services.clear();
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    _Objects.push_back(std::move(object));
    if (parent != nullptr && &parent->GetObject().GetScene() == this) {
        // A child takes over its parent's pending mark, active state and death, so nothing added
        // under a destroyed or not yet awakened parent comes to life by itself.
        ref._Pending = parent->GetObject()._Pending;
        ref._Transform._Parent = parent;
        parent->_Children.push_back(&ref._Transform);
        ref._ActiveInHierarchy = parent->GetObject()._ActiveInHierarchy;
        if (!parent->GetObject().IsAlive()) ref.MarkDead();
    } else {
        if (parent != nullptr) Log::Error("CreateObject: the parent belongs to another scene; '" + ref.Name + "' is a root");
        _Roots.push_back(&ref._Transform);
    }
    return ref;
}

SceneObject& Scene::CreatePendingObject(std::string name, Transform* parent) {
    SceneObject& object = CreateObject(std::move(name), parent);
    object._Pending = true;
    return object;
}

void Scene::Awaken(const std::vector<SceneObject*>& roots) {
    std::vector<Component*> components;
    std::vector<SceneObject*> stack;
    // Pre-order walk: clear the pending mark and gather components of active objects.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        SceneObject* object = stack.back();
        stack.pop_back();
        // The mark is cleared on inactive objects too, or a later activation would skip them.
        object->_Pending = false;
        if (object->IsAlive() && object->_ActiveInHierarchy) {
            for (auto& component : object->_Components) components.push_back(component.get());
        }
        const auto& children = object->_Transform.Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetObject());
    }
    // All components are gathered before a hook runs, which lets creation priority count across
    // the whole set. In a scene that is not live the marks are cleared and no hook runs.
    if (_Live) CreateAndEnable(components);
}

void Scene::AddRoot(SceneObject& object) { _Roots.push_back(&object._Transform); }

void Scene::RemoveRoot(SceneObject& object) {
    _Roots.erase(std::remove(_Roots.begin(), _Roots.end(), &object._Transform), _Roots.end());
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> roots;
    roots.reserve(_Roots.size());
    for (Transform* root : _Roots) {
        if (root->GetObject().IsAlive()) roots.push_back(&root->GetObject());
    }
    return roots;
}

// ---- activation -------------------------------------------------------------------------

void Scene::RefreshActivation(SceneObject& root) {
    // Recomputes the active flags of the whole subtree first and calls hooks afterwards, so hooks
    // do not see a half-updated tree. An object is active when its own flag and those of its
    // ancestors are set: under an inactive parent, a child whose _ActiveSelf is true still comes
    // out inactive.
    std::vector<SceneObject*> activated, deactivated;
    const Transform* parent = root._Transform.Parent();
    const bool parentActive = parent == nullptr || parent->GetObject()._ActiveInHierarchy;
    std::vector<std::pair<SceneObject*, bool>> stack{{&root, parentActive}};
    while (!stack.empty()) {
        auto [object, aboveActive] = stack.back();
        stack.pop_back();
        const bool nowActive = aboveActive && object->_ActiveSelf;
        if (nowActive != object->_ActiveInHierarchy) {
            (nowActive ? activated : deactivated).push_back(object);
            object->_ActiveInHierarchy = nowActive;
        }
        const auto& children = object->_Transform.Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({&(*it)->GetObject(), nowActive});
    }
    if (!_Live) return;
    for (SceneObject* object : deactivated) {
        if (object->_Pending || !object->IsAlive()) continue;
        // Index loops: disable hooks (and routines released by the stops) may add components.
        auto& components = object->_Components;
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (components[i]->_Live && components[i]->IsAlive()) Disable(*components[i]);
        }
        // Covers components that were not live as well: disabling a component leaves its routines
        // going, but deactivating the object ends them.
        for (std::size_t i = 0; i < components.size(); ++i) components[i]->StopAllRoutines();
    }
    std::vector<Component*> components;
    for (SceneObject* object : activated) {
        if (object->_Pending || !object->IsAlive()) continue;
        for (auto& component : object->_Components) components.push_back(component.get());
    }
    if (!components.empty()) CreateAndEnable(components);
}

// Creates and enables in ascending priority; the stable sort keeps the gathering order among
// equals. Priorities 0, -10 and 0 for A, B and C give B, A, C. Each component is enabled right
// after its own creation, not after all creations.
void Scene::CreateAndEnable(std::vector<Component*>& components) {
    std::stable_sort(components.begin(), components.end(), [](const Component* a, const Component* b) {
        return a->CreationPriority() < b->CreationPriority();
    });
    for (Component* component : components) {
        SceneObject& owner = *component->_Owner;
        // Earlier hooks may have destroyed or deactivated what comes later.
        if (!component->IsAlive() || !owner.IsAlive() || !owner._ActiveInHierarchy || owner._Pending) continue;
        if (!component->_Created) {
            component->_Created = true;
            component->OnCreate();
        }
        // Tested again because OnCreate may have destroyed, disabled or already enabled this
        // component, or deactivated its owner.
        if (component->IsAlive() && component->_Enabled && !component->_Live && owner._ActiveInHierarchy) {
            Enable(*component);
        }
    }
}

void Scene::Enable(Component& component) {
    component._Live = true;
    AddToLists(component);
    // A component switched off and on before its start stays queued once, and one that has started
    // is not queued again.
    if (!component._Started && !component._StartQueued) {
        component._StartQueued = true;
        _PendingStarts.emplace_back(&component);
    }
    component.OnEnable();
}

void Scene::Disable(Component& component) {
    component._Live = false;
    RemoveFromLists(component);
    component.OnDisable();
}

void Scene::AddToLists(Component& component) {
    for (int list = 0; list < 3; ++list) {
        // The list's bit in _Hooks decides membership: a mask of 5 (binary 101) joins lists 0 and
        // 2. A slot of 0 or more means the component is already listed.
        if ((component._Hooks & (1u << list)) == 0 || component._ListSlot[list] >= 0) continue;
        component._ListSlot[list] = static_cast<int>(_Lists[list].size());
        _Lists[list].push_back(&component);
    }
}

void Scene::RemoveFromLists(Component& component) {
    for (int list = 0; list < 3; ++list) {
        const int slot = component._ListSlot[list];
        if (slot < 0) continue;
        // Leaves a hole instead of erasing, so other components keep their slots and a pass in
        // progress skips none of them.
        _Lists[list][static_cast<std::size_t>(slot)] = nullptr;
        component._ListSlot[list] = -1;
        ++_Holes[list];
    }
}

// Closes the holes, keeps the order and rewrites the slots: [A, null, B, null, C] becomes [A, B,
// C], with B moving from slot 2 to 1 and C from 4 to 2. It must not run during a pass over the
// list, because the pass's index would jump over components that moved down.
void Scene::Compact(List list) {
    auto& components = _Lists[list];
    std::size_t write = 0;
    for (std::size_t read = 0; read < components.size(); ++read) {
        Component* component = components[read];
        if (component == nullptr) continue;
        component->_ListSlot[list] = static_cast<int>(write);
        components[write++] = component;
    }
    components.resize(write);
    _Holes[list] = 0;
}

std::size_t Scene::UpdateListSize(int list) const {
    return _Lists[list].size() - static_cast<std::size_t>(_Holes[list]);
}

// ---- frame phases -----------------------------------------------------------------------

void Scene::RunStarts() {
    // Starts may enable more components; run those too before any update sees them.
    for (int round = 0; round < 64 && !_PendingStarts.empty(); ++round) {
        // Starts queued by this batch go into the emptied queue and form the next round. After 64
        // rounds the rest waits for the next call, so an endless chain of starts cannot hang the
        // frame.
        _StartScratch.swap(_PendingStarts);
        for (Ref<Component>& ref : _StartScratch) {
            Component* component = ref.Get();
            if (component == nullptr) continue;
            component->_StartQueued = false;
            // A component disabled before its start drops out here; with _StartQueued cleared,
            // enabling it again queues it anew.
            if (component->_Started || !component->_Live) continue;
            component->_Started = true;
            component->OnStart();
        }
        _StartScratch.clear();
    }
}

void Scene::RunList(List list, void (Component::*hook)()) {
    ++_Iterating[list];
    // Index loop: hooks may add components (appended) or remove them (slots nulled). What a
    // pass appends, including a component disabled and enabled again, waits for the next pass,
    // so a hook that re-enables its own object cannot run twice in one frame.
    const std::size_t count = _Lists[list].size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = _Lists[list][i];
        // A component enabled after the starts ran is listed but not started, and sits out until
        // RunStarts has reached it.
        if (component != nullptr && component->_Started) (component->*hook)();
    }
    --_Iterating[list];
    // A pass nested inside another leaves the holes alone; the outermost one compacts.
    if (_Iterating[list] == 0 && _Holes[list] > 0) Compact(list);
}

void Scene::RunFixedUpdate() { RunList(FixedList, &Component::OnFixedUpdate); }
void Scene::RunUpdate() { RunList(UpdateList, &Component::OnUpdate); }
void Scene::RunLateUpdate() { RunList(LateList, &Component::OnLateUpdate); }

void Scene::RunServicesFixedStep(float fixedDeltaTime) {
    for (std::size_t i = 0; i < _Services.size(); ++i) _Services[i]->FixedStep(*this, fixedDeltaTime);
}

void Scene::RunServicesBeginFrame() {
    for (std::size_t i = 0; i < _Services.size(); ++i) _Services[i]->BeginFrame(*this);
}

void Scene::RunServicesRender() {
    for (std::size_t i = 0; i < _Services.size(); ++i) _Services[i]->Render(*this);
}

// ---- delayed calls ----------------------------------------------------------------------

void Scene::ScheduleInvoke(Component& component, const MethodEntry& method, double dueAt) {
    // The method entry is kept by address, so it must outlive the call. The target is a weak Ref,
    // so calls on a destroyed component lapse.
    _Invocations.push_back({Ref<Component>(&component), &method, dueAt});
}

// An empty method name cancels all calls of the component.
void Scene::CancelInvokes(const Component& component, std::string_view method) {
    const auto matches = [&](const Invocation& invocation) {
        return invocation.Target.Get() == &component && (method.empty() || invocation.Method->Name == method);
    };
    std::erase_if(_Invocations, matches);
    // Calls still to come in the batch RunDueInvokes is working through.
    for (Invocation& invocation : _InvocationScratch) {
        // Reset rather than erased, because RunDueInvokes walks this batch by index.
        if (matches(invocation)) invocation.Target.Reset();
    }
}

bool Scene::IsInvoking(const Component& component, std::string_view method) const {
    const auto matches = [&](const Invocation& invocation) {
        return invocation.Target.Get() == &component && (method.empty() || invocation.Method->Name == method);
    };
    // While a batch runs, the calls it has not reached yet are in the scratch list.
    return std::any_of(_Invocations.begin(), _Invocations.end(), matches) ||
           std::any_of(_InvocationScratch.begin(), _InvocationScratch.end(), matches);
}

std::size_t Scene::PendingInvokeCount() const {
    return static_cast<std::size_t>(std::count_if(_Invocations.begin(), _Invocations.end(),
                                                  [](const Invocation& invocation) { return bool(invocation.Target); }));
}

void Scene::RunDueInvokes(double now) {
    if (_Invocations.empty()) return;
    // Calls scheduled by a running call land in the emptied list and wait for the next pass, even
    // with no delay, so a method that reschedules itself cannot loop here. Calls run in list
    // order, not by due time.
    _InvocationScratch.swap(_Invocations);
    for (std::size_t i = 0; i < _InvocationScratch.size(); ++i) {
        Invocation invocation = _InvocationScratch[i];
        // Taken out of the batch first: during its own call it is no longer pending.
        _InvocationScratch[i].Target.Reset();
        Component* target = invocation.Target.Get();
        if (target == nullptr) continue;
        if (invocation.DueAt <= now + Time::DueTolerance) {
            invocation.Method->Call(*target, 0);
        } else {
            _Invocations.push_back(invocation);
        }
    }
    _InvocationScratch.clear();
}

// ---- finds ------------------------------------------------------------------------------

namespace {
// Visits living, active objects, parents before children, until visit returns true; that result
// travels up and ends the search. An inactive or destroyed object hides its whole subtree.
template <class Visit>
bool Walk(const SceneObject& object, Visit&& visit) {
    if (!object.IsAlive() || !object.ActiveInHierarchy()) return false;
    if (visit(object)) return true;
    for (const Transform* child : object.GetTransform().Children()) {
        if (Walk(child->GetObject(), visit)) return true;
    }
    return false;
}
} // namespace

// Returns the first match, searching each root's tree in turn, or null when no active object has
// the tag.
SceneObject* Scene::FindWithTag(std::string_view tag) const {
    const SceneObject* found = nullptr;
    for (Transform* root : _Roots) {
        if (Walk(root->GetObject(), [&](const SceneObject& object) {
                if (object.Tag != tag) return false;
                found = &object;
                return true;
            })) {
            break;
        }
    }
    return const_cast<SceneObject*>(found);
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    for (Transform* root : _Roots) {
        Walk(root->GetObject(), [&](const SceneObject& object) {
            if (object.Tag == tag) found.push_back(const_cast<SceneObject*>(&object));
            // False keeps the walk going, so further matches are gathered as well.
            return false;
        });
    }
    return found;
}

// With a slash, the text before the first one names a root and the rest goes to that root's Find:
// "Arena/Gate/Lamp" looks for "Gate/Lamp" under "Arena". Roots of the same name are tried in turn
// until one yields an active object. Without a slash, the name is matched at any depth.
SceneObject* Scene::Find(std::string_view nameOrPath) const {
    const std::size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view rootName = nameOrPath.substr(0, slash);
        for (Transform* root : _Roots) {
            SceneObject& object = root->GetObject();
            if (!object.IsAlive() || object.Name != rootName) continue;
            Transform* found = root->Find(nameOrPath.substr(slash + 1));
            if (found != nullptr && found->GetObject().ActiveInHierarchy()) return &found->GetObject();
        }
        return nullptr;
    }
    const SceneObject* found = nullptr;
    for (Transform* root : _Roots) {
        if (Walk(root->GetObject(), [&](const SceneObject& object) {
                if (object.Name != nameOrPath) return false;
                found = &object;
                return true;
            })) {
            break;
        }
    }
    return const_cast<SceneObject*>(found);
}

// ---- destruction ------------------------------------------------------------------------

void Scene::KillComponent(Component& component) {
    if (!component.IsAlive()) return;
    // _Live and _Created keep their values, so TearDownComponent can still call the disable and
    // destroy hooks later.
    component.MarkDead();
    RemoveFromLists(component);
    component.StopAllRoutines();
}

void Scene::Destroy(SceneObject& object) {
    if (!object.IsAlive() || &object.GetScene() != this) return;
    object.MarkDestroyed();
    // The teardown hooks and the release of memory wait for FlushDestroyed.
    _DestroyQueue.push_back({&object, nullptr});
    if (!_Live) return;
    // Children before parents and the last added first, so colliders leave before the body
    // they belong to (which would otherwise hand them to the next body up first).
    std::vector<Component*> components;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* current = stack.back();
        stack.pop_back();
        for (const auto& component : current->_Components) components.push_back(component.get());
        for (Transform* child : current->_Transform.Children()) stack.push_back(&child->GetObject());
    }
    // Example: a parent with components a and b and a child with c are gathered as a, b, c and
    // notified as c, b, a.
    for (auto it = components.rbegin(); it != components.rend(); ++it) (*it)->OnMarkedDestroyed();
}

void Scene::Destroy(Component& component) {
    if (!component.IsAlive() || &component.GetObject().GetScene() != this) return;
    KillComponent(component);
    _DestroyQueue.push_back({nullptr, &component});
    if (_Live) component.OnMarkedDestroyed();
}

void Scene::TearDownComponent(Component& component) {
    // A component can be reached twice, by its own queue entry and through its object, but its
    // hooks must run once.
    if (component._TornDown) return;
    component._TornDown = true;
    if (component._Live) {
        component._Live = false;
        component.OnDisable();
    }
    // A component whose OnCreate has not run gets no OnDestroy.
    if (component._Created) component.OnDestroy();
    component.StopAllRoutines();
}

// Uses indices because the hooks may add components or children during the loops. Here parents
// come before children, unlike the notifications in Destroy.
void Scene::TearDownObject(SceneObject& object) {
    for (std::size_t i = 0; i < object._Components.size(); ++i) TearDownComponent(*object._Components[i]);
    for (std::size_t i = 0; i < object._Transform.Children().size(); ++i) {
        TearDownObject(object._Transform.Children()[i]->GetObject());
    }
}

void Scene::FlushDestroyed() {
    // Hooks may destroy more and fill the queue again, so this repeats until a batch adds nothing.
    while (!_DestroyQueue.empty()) {
        std::vector<Doomed> doomed;
        doomed.swap(_DestroyQueue);
        // Hooks first, for everything, before any memory goes: hooks may look at siblings.
        for (const Doomed& entry : doomed) {
            if (entry.Object != nullptr) {
                TearDownObject(*entry.Object);
            } else {
                TearDownComponent(*entry.Part);
            }
        }
        for (const Doomed& entry : doomed) {
            if (entry.Part == nullptr) continue;
            // Reads the component's owner, so this step has to come before objects are released.
            auto& components = entry.Part->_Owner->_Components;
            std::erase_if(components, [&](const auto& component) { return component.get() == entry.Part; });
        }
        std::unordered_set<const SceneObject*> released;
        for (const Doomed& entry : doomed) {
            // An object already covered by an ancestor's entry is skipped. If the child's entry
            // came first, the child is already detached and counted, and the ancestor's walk
            // covers the rest.
            if (entry.Object == nullptr || released.count(entry.Object) != 0) continue;
            std::vector<SceneObject*> stack{entry.Object};
            while (!stack.empty()) {
                SceneObject* object = stack.back();
                stack.pop_back();
                released.insert(object);
                for (Transform* child : object->_Transform.Children()) stack.push_back(&child->GetObject());
            }
            entry.Object->_Transform.DetachFromParent();
        }
        if (!released.empty()) {
            std::erase_if(_Objects, [&](const auto& object) { return released.count(object.get()) != 0; });
        }
    }
}

void Scene::UnloadContent() {
    // The survival mark is read on roots alone, and a surviving root keeps its whole tree.
    // Flushing at once clears the old content before a loader adds new objects.
    for (Transform* root : std::vector<Transform*>(_Roots)) {
        SceneObject& object = root->GetObject();
        if (!object._SurvivesLoad) Destroy(object);
    }
    FlushDestroyed();
}

} // namespace engine
