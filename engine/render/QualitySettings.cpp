/*
 * Holds one process-wide list of quality levels with the current and the starting index. Reads and
 * SetLevel go through Loaded(), which fills the state from content on first use, whereas SetLevels
 * fills it directly and so keeps the content from being loaded. Both end in Use(), which
 * guarantees at least one level and indices inside the list.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/data/Resources.h"

namespace engine {
namespace {

struct State {
    bool Loaded = false;
    std::vector<QualityLevel> Levels;
    int Current = 0;
    int Start = 0;
};

State& TheState() {
    static State state;
    return state;
}

// Replacing the list ends the life of references handed out earlier by All(), Current() or
// LevelName().
void Use(State& state, std::vector<QualityLevel> levels, int start) {
    state.Loaded = true;
    state.Levels = std::move(levels);
    if (state.Levels.empty()) state.Levels.emplace_back();
    // The list holds at least one level here, so the upper limit is never below 0: with 3 levels,
    // a start of 7 becomes 2.
    state.Current = state.Start = std::clamp(start, 0, static_cast<int>(state.Levels.size()) - 1);
}

State& Loaded() {
    State& state = TheState();
    if (state.Loaded) return state;
    std::vector<QualityLevel> levels;
    int start = 0;
    // Without the file, or with an asset of another type there, the list stays empty and Use()
    // supplies the default level.
    if (Resources::Resolve(QualitySettings::ContentPath)) {
        if (auto* settings = dynamic_cast<QualitySettings*>(Resources::LoadAsset(QualitySettings::ContentPath))) {
            levels = settings->Levels;
            start = settings->DefaultLevel;
        }
    }
    Use(state, std::move(levels), start);
    return state;
}

} // namespace

void QualitySettings::CheckLoaded(LoadCheck& check) {
    // An empty list has no last index to fall back on; Use() clamps the start instead.
    if (Levels.empty()) return;
    const int last = static_cast<int>(Levels.size()) - 1;
    if (check.Refuse(DefaultLevel < 0 || DefaultLevel > last, "DefaultLevel",
                     std::to_string(DefaultLevel) + " is not a level (0.." + std::to_string(last) + "); using " +
                         std::to_string(last))) {
        DefaultLevel = last;
    }
}

const std::vector<QualityLevel>& QualitySettings::All() { return Loaded().Levels; }

const std::string& QualitySettings::LevelName(int index) {
    const auto& levels = All();
    return levels[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(levels.size()) - 1))].Name;
}

int QualitySettings::StartLevel() { return Loaded().Start; }

int QualitySettings::CurrentLevel() { return Loaded().Current; }

const QualityLevel& QualitySettings::Current() {
    State& state = Loaded();
    return state.Levels[static_cast<std::size_t>(state.Current)];
}

void QualitySettings::SetLevel(int index) {
    State& state = Loaded();
    state.Current = std::clamp(index, 0, static_cast<int>(state.Levels.size()) - 1);
}

void QualitySettings::SetLevels(std::vector<QualityLevel> levels, int startLevel) {
    Use(TheState(), std::move(levels), startLevel);
}

void QualitySettings::Reset() { TheState() = State{}; }

} // namespace engine
