#pragma once
// A wheel's hold on a surface record: the ground detection and the record's index in it, or
// one of the detection's static records. Records live in a vector that designers (or the
// game) may edit at run time, and the detection itself may be replaced, so a raw pointer into
// it could dangle; the handle finds the record anew on every read.
#include "engine/core/Ref.h"

namespace game {

class GroundDetection;
struct GroundConfig;

struct GroundConfigHandle {
    engine::Ref<GroundDetection> Detection; // with Index >= 0
    int Index = -1;
    const GroundConfig* Static = nullptr; // a record that lives for the whole run, with Index < 0

    // The record, or the detection's fallback (grip 1) when the detection is gone or the
    // index no longer names a record; null for an empty handle.
    const GroundConfig* Get() const;
    bool operator==(const GroundConfigHandle& other) const {
        return Index == other.Index && Static == other.Static && Detection.Get() == other.Detection.Get();
    }
};

} // namespace game
