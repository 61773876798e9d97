/*
 * Plays a fixed timetable of control values by finding the last entry whose time has come.
 */
#include "game/player/ScriptedCarControl.h"

#include "engine/core/Time.h"

namespace game {

void ScriptedCarControl::OnStart() { _StartedAt = engine::Time::GameTime(); }

double ScriptedCarControl::Elapsed() const { return _StartedAt < 0 ? 0 : engine::Time::GameTime() - _StartedAt; }

const ScriptedControlEntry& ScriptedCarControl::Current() const {
    static const ScriptedControlEntry idle{};
    if (_StartedAt < 0) return idle;
    const double now = Elapsed() + engine::Time::DueTolerance;
    const ScriptedControlEntry* current = &idle;
    for (const ScriptedControlEntry& entry : Entries) {
        // Stopping here relies on Entries being sorted: with times 0, 2 and 5, the entry for 2 is
        // returned at 3 s.
        if (entry.Time > now) break;
        current = &entry;
    }
    return *current;
}

} // namespace game
