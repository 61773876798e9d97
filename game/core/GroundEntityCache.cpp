/*
 * Maps an object's address to the marker component found on it, so that repeated questions skip
 * GetComponent. EntityOf asks Probe for a slot and answers from it when both key and reference
 * match; otherwise it looks the marker up and stores the result, null included. Keys are not
 * erased one by one: a destroyed object's slot stays in its probe chain until it is refilled or
 * Rebuild drops it.
 */
#include "game/core/GroundEntityCache.h"

#include <bit>
#include <cstdint>

namespace game {
namespace {
std::size_t HashOf(const engine::SceneObject* object) {
    // Fibonacci hashing of the address; its low bits are alignment.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull);
}
} // namespace

GroundEntityCache::GroundEntityCache(std::size_t capacity) : _Slots(capacity == 0 ? 0 : std::bit_ceil(capacity)) {}

GroundEntityCache::Slot* GroundEntityCache::Probe(const engine::SceneObject& object) {
    if (_Slots.empty()) return nullptr;
    const std::size_t mask = _Slots.size() - 1;
    Slot* reusable = nullptr;
    for (std::size_t i = HashOf(&object) & mask, probes = 0; probes < _Slots.size(); i = (i + 1) & mask, ++probes) {
        Slot& slot = _Slots[i];
        if (slot.Key == &object) return &slot; // live: the answer; dead: the same address again
        if (slot.Key == nullptr) return reusable != nullptr ? reusable : &slot;
        // Only noted, not returned: the object's own key may lie further along, and stopping here
        // would store it twice.
        if (reusable == nullptr && slot.Object.Get() == nullptr) reusable = &slot;
    }
    return reusable;
}

IGroundEntity* GroundEntityCache::EntityOf(const engine::SceneObject& object) {
    Slot* slot = Probe(object);
    if (slot != nullptr && slot->Key == &object && slot->Object.Get() == &object) return slot->Entity.Get();
    IGroundEntity* entity = object.GetComponent<IGroundEntity>();
    // Of 64 slots the 48th key still fits (192 > 192 is false) and the 49th rebuilds. Refilling a
    // destroyed object's slot adds no key, so it skips the check.
    if (slot == nullptr || (slot->Key == nullptr && 4 * (_Filled + 1) > 3 * _Slots.size())) {
        // Destroyed objects' entries are dropped; the table doubles only for live ones.
        std::size_t live = 0;
        for (const Slot& filled : _Slots) live += filled.Object.Get() != nullptr ? 1 : 0;
        std::size_t capacity = _Slots.empty() ? 64 : _Slots.size();
        while (4 * (live + 1) > 3 * capacity) capacity *= 2;
        Rebuild(capacity);
        // Rebuild replaced the array, so the earlier pointer is stale.
        slot = Probe(object);
    }
    if (slot->Key == nullptr) ++_Filled;
    slot->Key = &object;
    slot->Object = const_cast<engine::SceneObject*>(&object);
    slot->Entity = entity;
    return entity;
}

void GroundEntityCache::Rebuild(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(_Slots);
    _Filled = 0;
    for (Slot& slot : old) {
        const engine::SceneObject* object = slot.Object.Get();
        if (object == nullptr) continue;
        Slot* target = Probe(*object);
        target->Key = object;
        target->Object = std::move(slot.Object);
        target->Entity = std::move(slot.Entity);
        ++_Filled;
    }
}

} // namespace game
