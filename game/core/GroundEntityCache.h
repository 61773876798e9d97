#pragma once
// Which surface marker each ground object carries, remembered after the first question (also
// when it carries none), for the wheels that ask every physics step. An open-addressed table
// made once at full size, so an object met for the first time mid-drive costs no allocation;
// the slot of a destroyed object is reused. Past three quarters full it is made again
// (allocating): without the destroyed objects' entries, and twice the size only when the
// live ones need it.
#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/core/IGroundEntity.h"

namespace game {

class GroundEntityCache {
public:
    // `capacity` slots (rounded up to a power of two); 0 makes an empty table that takes its
    // first slots at the first question.
    explicit GroundEntityCache(std::size_t capacity = 0);

    // The marker on `object`, looked up on the object at its first question.
    IGroundEntity* EntityOf(const engine::SceneObject& object);
    // Objects remembered (live or not) and the table's size.
    std::size_t Filled() const { return _Filled; }
    std::size_t Capacity() const { return _Slots.size(); }

private:
    struct Slot {
        const engine::SceneObject* Key = nullptr; // null: never used
        engine::Ref<engine::SceneObject> Object;  // tells a reused address from the object asked about
        engine::Ref<IGroundEntity> Entity;
    };
    // The slot holding `object`, else the one to fill for it (a destroyed object's, or an
    // empty one); null when the probe finds neither.
    Slot* Probe(const engine::SceneObject& object);
    void Rebuild(std::size_t capacity);

    std::vector<Slot> _Slots; // a power of two in size
    std::size_t _Filled = 0;  // slots with a key
};

} // namespace game
