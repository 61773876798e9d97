#pragma once
// A driver made of a timetable: from each entry's time (seconds since this component
// started) its values hold until the next entry. Tests and demos drive cars with it through
// the same interface as the player and the AI.
#include <vector>

#include "engine/core/Component.h"
#include "game/player/ICarControl.h"

namespace game {

struct ScriptedControlEntry {
    float Time = 0;          // s since start
    float Acceleration = 0;  // 0..1
    float BrakeReverse = 0;  // 0..1
    float Horizontal = 0;    // -1..1
    float Pitch = 0;         // -1..1
    bool HandBrake = false;
    bool Boost = false;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Time", &ScriptedControlEntry::Time);
        type.Field("Acceleration", &ScriptedControlEntry::Acceleration);
        type.Field("BrakeReverse", &ScriptedControlEntry::BrakeReverse);
        type.Field("Horizontal", &ScriptedControlEntry::Horizontal);
        type.Field("Pitch", &ScriptedControlEntry::Pitch);
        type.Field("HandBrake", &ScriptedControlEntry::HandBrake);
        type.Field("Boost", &ScriptedControlEntry::Boost);
    }
};

class ScriptedCarControl : public engine::Component, public ICarControl {
public:
    std::vector<ScriptedControlEntry> Entries; // in time order

    float Acceleration() const override { return Current().Acceleration; }
    float BrakeReverse() const override { return Current().BrakeReverse; }
    float Horizontal() const override { return Current().Horizontal; }
    float Pitch() const override { return Current().Pitch; }
    bool HandBrake() const override { return Current().HandBrake; }
    bool Boost() const override { return Current().Boost; }

    // Seconds of game time since the component started (0 before).
    double Elapsed() const;
    void OnStart() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Entries", &ScriptedCarControl::Entries);
    }

private:
    // The entry in force now; all zero before the first one.
    const ScriptedControlEntry& Current() const;
    double _StartedAt = -1;
};

} // namespace game
