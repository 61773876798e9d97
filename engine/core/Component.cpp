/*
 * Connects a component to its owner's scene: it switches hooks on and off, starts and stops
 * routines and books delayed calls by name. The code here checks whether a request is allowed,
 * then hands the work to the scene. The component itself keeps only its flags and a linked list of
 * its routines, which shares ownership of their states until they are dropped or stopped.
 */
#include "engine/core/Component.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/MethodTable.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _Owner->GetTransform(); }

void Component::SetEnabled(bool enabled) {
    if (_Enabled == enabled) return;
    // Stored before the checks below, so a toggle on an inactive object fires no hook but is still
    // remembered.
    _Enabled = enabled;
    Scene& scene = _Owner->GetScene();
    // Not created yet (an earlier create hook of the same activation got here first): the
    // creation still to come enables it, so its create hook runs before its enable hook.
    if (!IsAlive() || !scene.IsLive() || _Owner->_Pending || !_Owner->ActiveInHierarchy() || !_Created) return;
    if (enabled) {
        if (!_Live) scene.Enable(*this);
    } else if (_Live) {
        scene.Disable(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!IsAlive() || !_Owner->GetScene().IsLive() || !_Owner->ActiveInHierarchy()) {
        Log::Error("Routine not started: '" + _Owner->Name + "' is inactive or destroyed");
        return {};
    }
    return _Owner->GetScene().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle.State()) _Owner->GetScene().Routines().Stop(handle.State());
}

// Empties _Routines before anything is stopped, so a routine tracked while StopMany runs goes into
// a fresh list. With A, B, C started in that order the list reads C, B, A, and the reversal stops
// A first.
void Component::StopAllRoutines() {
    if (!_Routines) return;
    std::vector<std::shared_ptr<RoutineState>> routines;
    for (std::shared_ptr<RoutineState> node = std::move(_Routines); node;) {
        std::shared_ptr<RoutineState> next = std::move(node->NextOfOwner);
        routines.push_back(std::move(node));
        node = std::move(next);
    }
    std::reverse(routines.begin(), routines.end()); // in starting order
    _Owner->GetScene().Routines().StopMany(routines);
}

void Component::TrackRoutine(std::shared_ptr<RoutineState> state) {
    // Drop finished routines first so a component that starts many short ones stays small.
    for (std::shared_ptr<RoutineState>* link = &_Routines; *link;) {
        if ((*link)->Running) {
            link = &(*link)->NextOfOwner;
            continue;
        }
        // The finished node owns the rest of the list, so its successor is moved out before the
        // assignment releases the node.
        std::shared_ptr<RoutineState> next = std::move((*link)->NextOfOwner);
        *link = std::move(next);
    }
    state->NextOfOwner = std::move(_Routines);
    _Routines = std::move(state);
}

void Component::Invoke(std::string_view method, float delaySeconds) {
    // Looked up before the alive check, so an unknown name is logged even on a destroyed
    // component.
    const MethodEntry* entry = MethodTable::Find(*this, method);
    if (entry == nullptr) {
        Log::Error("Invoke: '" + _Owner->Name + "' has no method named '" + std::string(method) + "'");
        return;
    }
    if (!IsAlive()) return;
    // The scene gets an absolute due time: at game time 12.5 a delay of 2 gives 14.5, and a
    // negative delay counts as 0.
    _Owner->GetScene().ScheduleInvoke(*this, *entry, Time::GameTime() + std::max(delaySeconds, 0.f));
}

void Component::CancelInvoke(std::string_view method) { _Owner->GetScene().CancelInvokes(*this, method); }
void Component::CancelInvoke() { _Owner->GetScene().CancelInvokes(*this, {}); }
bool Component::IsInvoking(std::string_view method) const { return _Owner->GetScene().IsInvoking(*this, method); }

} // namespace engine
