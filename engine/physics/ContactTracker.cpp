/*
 * Turns Bullet's contact manifolds into enter, stay and exit hooks for both sides of a pair.
 * Gather samples the manifolds, folds them to one entry per pair and merges them with the last
 * step's _Pairs; Dispatch then walks that list, with Report building the mirrored records and
 * Deliver calling the hooks. _Pairs stays sorted by key, which the lookup and the merge both need.
 * The Entered bits note which sides have been sent an enter, and exits go only to those.
 * EndPairsOf ends a collider's pairs early by flagging them, so it can run from inside a hook.
 */
#include "engine/physics/ContactTrackerInternal.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMathInternal.h"
#include "engine/physics/BulletWorldInternal.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// A pair starts touching at an actual contact (or when the solver pushed it apart).
constexpr float TouchDistance = 0.001f;

// Callers pass the smaller id first, so a pair has one key whichever way round Bullet lists it:
// ids 3 and 7 give 3 in the high half and 7 in the low half. The cast must come before the shift,
// which would not fit 32 bits.
std::uint64_t KeyOf(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

SceneObject* BodyObjectOf(const ColliderRecord& record) {
    if (record.Body == nullptr) return nullptr;
    SceneObject* object = &record.Body->Owner->GetObject();
    // Null when the collider sits on the body's own object, which otherwise would get each hook
    // twice.
    return object == &record.Owner->GetObject() ? nullptr : object;
}

Rigidbody* BodyOf(const ColliderRecord& record) { return record.Body != nullptr ? record.Body->Owner : nullptr; }

// Runs `hook` on every live component of `object`, as long as the object stays alive and
// active; components added by a hook wait for the next report.
template <class Hook>
void ForEachComponent(SceneObject* object, Hook&& hook) {
    if (object == nullptr || !object->IsAlive() || !object->ActiveInHierarchy()) return;
    // Indexing with a fixed count, checked again against the live size, copes with hooks that add
    // or remove components; an iterator could be left dangling.
    const std::size_t count = object->Components().size();
    for (std::size_t i = 0; i < count && i < object->Components().size(); ++i) {
        if (!object->IsAlive() || !object->ActiveInHierarchy()) return;
        Component* component = object->Components()[i].get();
        if (component->IsAlive()) hook(*component);
    }
}

} // namespace

bool ContactTracker::WasTouching(std::uint64_t key) const {
    // During Gather, _Pairs still holds the last step's pairs, as the new list is swapped in only
    // at the end.
    const auto it = std::lower_bound(_Pairs.begin(), _Pairs.end(), key,
                                     [](const Pair& pair, std::uint64_t value) { return pair.Key < value; });
    return it != _Pairs.end() && it->Key == key && !it->Removed && !it->Ended;
}

void ContactTracker::Gather(btDispatcher& dispatcher) {
    _Samples.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const btManifoldPoint& first = manifold->getContactPoint(0);
        ColliderRecord* a = _World.ColliderOf(manifold->getBody0(), first.m_index0);
        ColliderRecord* b = _World.ColliderOf(manifold->getBody1(), first.m_index1);
        if (a == nullptr || b == nullptr || a == b) continue;
        if (!_World.CollidersMayCollide(*a, *b)) {
            // The pair was filtered after these points were made (a layer changed): forget
            // them so the solver does not push on them either.
            manifold->clearManifold();
            continue;
        }
        // Side A is the collider with the smaller id from here on; the signs below make up for the
        // swap.
        const bool swap = a->Id > b->Id;
        if (swap) std::swap(a, b);
        const std::uint64_t key = KeyOf(a->Id, b->Id);
        const bool trigger = a->Trigger || b->Trigger;

        float deepest = BT_LARGE_FLOAT;
        bool pushed = false;
        btVector3 impulse(0, 0, 0);
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            deepest = std::min(deepest, point.getDistance());
            pushed = pushed || point.getAppliedImpulse() > 0;
            impulse += point.m_normalWorldOnB * point.getAppliedImpulse();
        }
        bool touching;
        // Triggers need a real overlap. A solid pair starts within TouchDistance or when pushed,
        // but then lasts up to StayDistance, so a small gap does not cause an exit and a new
        // enter.
        if (trigger) touching = deepest <= 0;
        else touching = deepest <= TouchDistance || pushed || (deepest <= BulletWorld::StayDistance && WasTouching(key));
        if (!touching) continue;

        Pair sample;
        sample.Key = key;
        sample.A = a;
        sample.B = b;
        sample.Trigger = trigger;
        sample.Awake = _World.IsAwake(*a) || _World.IsAwake(*b);
        sample.Order = static_cast<std::uint32_t>(m);
        // Bullet's normal points from its second object into its first.
        const btScalar sign = swap ? -1 : 1;
        // Impulse and normals are stored pointing into A. If Bullet's first object has id 9 and
        // its second id 4, A is 4 while the normal points into 9, so it is negated.
        sample.Impulse = impulse * sign;
        for (int i = 0; i < points && sample.Count < Collision::MaxContacts; ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            ContactPoint& contact = sample.Points[static_cast<std::size_t>(sample.Count++)];
            contact.Point = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5));
            contact.Normal = FromBullet(point.m_normalWorldOnB * sign);
            contact.Separation = point.getDistance();
        }
        const btVector3 at = ToBullet(sample.Points[0].Point);
        sample.RelativeVelocity = _World.PreStepVelocity(*b, at) - _World.PreStepVelocity(*a, at);
        _Samples.push_back(sample);
    }
    // Order breaks ties between manifolds of one pair, since std::sort does not keep equal
    // elements in place.
    std::sort(_Samples.begin(), _Samples.end(), [](const Pair& x, const Pair& y) {
        return x.Key != y.Key ? x.Key < y.Key : x.Order < y.Order;
    });
    // One entry per key: manifolds of the same pair add up.
    std::size_t unique = 0;
    for (std::size_t i = 0; i < _Samples.size(); ++i) {
        if (unique > 0 && _Samples[unique - 1].Key == _Samples[i].Key) {
            Pair& into = _Samples[unique - 1];
            const Pair& from = _Samples[i];
            into.Impulse += from.Impulse;
            into.Awake = into.Awake || from.Awake;
            // Impulses add up in full but points are capped: two manifolds of three points each
            // leave four points with the impulse of all six. The relative velocity stays that of
            // the first manifold.
            for (int k = 0; k < from.Count && into.Count < Collision::MaxContacts; ++k) {
                into.Points[static_cast<std::size_t>(into.Count++)] = from.Points[static_cast<std::size_t>(k)];
            }
            continue;
        }
        if (unique != i) _Samples[unique] = _Samples[i];
        ++unique;
    }
    _Samples.resize(unique);

    // Merge with the last step's pairs: carried over (stay), new (enter), gone (exit).
    _Merged.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    auto endOld = [&](Pair& old) {
        // A pair that no side was told about ends silently, and a removed one has already had its
        // exit.
        if (old.Removed || old.Entered == 0) return;
        old.Ended = true;
        old.Count = 0;
        old.Impulse.setZero();
        _Merged.push_back(old);
    };
    while (i < _Pairs.size() || j < _Samples.size()) {
        if (j == _Samples.size() || (i < _Pairs.size() && _Pairs[i].Key < _Samples[j].Key)) {
            endOld(_Pairs[i++]);
        } else if (i == _Pairs.size() || _Samples[j].Key < _Pairs[i].Key) {
            _Merged.push_back(_Samples[j++]);
        } else {
            Pair next = _Samples[j++];
            const Pair& old = _Pairs[i++];
            // Carrying Entered over makes this a stay. If the old pair was removed, Entered
            // remains 0 and the renewed touch counts as an enter.
            if (!old.Removed) next.Entered = old.Entered;
            _Merged.push_back(next);
        }
    }
    _Pairs.swap(_Merged);
}

PairReport ContactTracker::Report(const Pair& pair, bool exit) const {
    PairReport report;
    report.Trigger = pair.Trigger;
    const ColliderRecord* sides[2] = {pair.A, pair.B};
    btVector3 relative = pair.RelativeVelocity;
    // The stored velocity dates from the last step the pair touched, so an exit reads the current
    // ones.
    if (exit) relative = _World.CurrentVelocity(*pair.B) - _World.CurrentVelocity(*pair.A);
    for (int s = 0; s < 2; ++s) {
        const ColliderRecord& self = *sides[s];
        const ColliderRecord& other = *sides[1 - s];
        // The pair is stored as seen from A, so B gets the opposite sign: an impulse of (0, 5, 0)
        // on A reads (0, -5, 0) on B.
        const btScalar sign = s == 0 ? 1 : -1;
        PairReport::Side& side = report.Of[s];
        side.ColliderObject = &self.Owner->GetObject();
        side.BodyObject = BodyObjectOf(self);
        Collision& record = side.Record;
        record.Other = other.Owner;
        record.OtherBody = BodyOf(other);
        record.ThisCollider = self.Owner;
        if (!exit) {
            record.Impulse = FromBullet(pair.Impulse * sign);
            for (int k = 0; k < pair.Count; ++k) {
                ContactPoint point = pair.Points[static_cast<std::size_t>(k)];
                point.Normal *= static_cast<float>(sign);
                record.AddContact(point);
            }
        }
        record.RelativeVelocity = FromBullet(relative * sign);
    }
    return report;
}

void ContactTracker::Deliver(Phase phase, const PairReport& report) {
    for (int s = 0; s < 2; ++s) {
        // Bit 0 of Sides stands for A and bit 1 for B, so 3 reaches both.
        if ((report.Sides & (1u << s)) == 0) continue;
        const PairReport::Side& side = report.Of[s];
        SceneObject* receivers[2] = {side.ColliderObject, side.BodyObject};
        for (SceneObject* receiver : receivers) {
            if (report.Trigger) {
                Collider& other = *side.Record.Other;
                ForEachComponent(receiver, [&](Component& component) {
                    if (phase == Phase::Enter) component.OnTriggerEnter(other);
                    else if (phase == Phase::Exit) component.OnTriggerExit(other);
                });
            } else {
                ForEachComponent(receiver, [&](Component& component) {
                    switch (phase) {
                    case Phase::Enter: component.OnCollisionEnter(side.Record); break;
                    case Phase::Stay: component.OnCollisionStay(side.Record); break;
                    case Phase::Exit: component.OnCollisionExit(side.Record); break;
                    }
                });
            }
        }
    }
}

void ContactTracker::Dispatch() {
    // Hooks may end pairs (EndPairsOf only flags them), but nothing is added or moved here.
    const std::size_t count = _Pairs.size();
    for (std::size_t i = 0; i < count; ++i) {
        Pair& pair = _Pairs[i];
        if (pair.Removed) continue;
        if (pair.Ended) {
            // Set before the hooks run, so that an EndPairsOf called from one of them skips this
            // pair and no second exit follows.
            pair.Removed = true;
            PairReport report = Report(pair, true);
            report.Sides = pair.Entered;
            Deliver(Phase::Exit, report);
            continue;
        }
        const bool entering = pair.Entered == 0;
        // Stay is reported only for solid pairs with at least one side awake.
        if (!entering && (pair.Trigger || !pair.Awake)) continue;
        PairReport report = Report(pair, false);
        for (std::uint8_t side = 0; side < 2; ++side) {
            // A hook on the first side may have ended the pair; the second side then hears neither
            // enter nor exit.
            if (pair.Removed) break;
            const auto bit = static_cast<std::uint8_t>(1u << side);
            report.Sides = bit;
            // Marked before delivery: if side A's enter hook destroys a collider of the pair,
            // EndPairsOf finds Entered at 1 and addresses the exit to A alone.
            if (entering) pair.Entered |= bit;
            Deliver(entering ? Phase::Enter : Phase::Stay, report);
        }
    }
    // Erasing waits until the loop is over, because the pair reference above must stay valid while
    // hooks run.
    std::erase_if(_Pairs, [](const Pair& pair) { return pair.Removed; });
}

// Must run while the collider's record is still alive, since Report reads it; once flagged as
// removed, a pair's record pointers are not followed again. The exits are only collected in `out`,
// so no hook runs during this loop.
void ContactTracker::EndPairsOf(const ColliderRecord& collider, std::vector<PairReport>& out) {
    for (Pair& pair : _Pairs) {
        if (pair.Removed || (pair.A != &collider && pair.B != &collider)) continue;
        pair.Removed = true;
        if (pair.Entered == 0) continue;
        PairReport report = Report(pair, true);
        report.Sides = pair.Entered;
        out.push_back(report);
    }
}

int ContactTracker::TouchingCount() const {
    // Flagged pairs can linger in the list until the next Dispatch or Gather, so they are left out
    // of the count.
    return static_cast<int>(
        std::count_if(_Pairs.begin(), _Pairs.end(), [](const Pair& pair) { return !pair.Removed && !pair.Ended; }));
}

} // namespace engine
