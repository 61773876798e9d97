#pragma once
// The platform's graphics quality levels, cheapest first, and the one in use.
//
// As content, "settings/QualitySettings":
//   {"type": "QualitySettings", "DefaultLevel": 2, "Levels": [{"Name": "Low", "ShadowResolution": 0,
//    "ShadowDistance": 30, "ParticleShare": 0.25, "RenderScale": 0.5}, ...]}
// loaded on first use. Without the file, or with an empty list, there is one level,
// "Default", with QualityLevel's defaults (shadows, filter, samples and reflections of a
// high level).
// Values out of their range (QualityLevel.h) give one error line naming the file and field
// and are clamped; a DefaultLevel outside the list gives one and selects the last level.
//
// The level in use starts at DefaultLevel and changes with SetLevel (the game's quality
// switch); an index outside the list is clamped into it. Main thread only.
#include <string>
#include <vector>

#include "engine/data/Asset.h"
#include "engine/data/LoadCheck.h"
#include "engine/render/QualityLevel.h"

namespace engine {

class QualitySettings : public Asset {
public:
    static constexpr const char* ContentPath = "settings/QualitySettings";

    std::vector<QualityLevel> Levels;
    int DefaultLevel = 0;

    // The levels in use (loaded on first call).
    static const std::vector<QualityLevel>& All();
    static int LevelCount() { return static_cast<int>(All().size()); }
    static const std::string& LevelName(int index);
    // The level selected at load (DefaultLevel), whatever SetLevel chose since.
    static int StartLevel();
    static int CurrentLevel();
    static const QualityLevel& Current();
    static void SetLevel(int index);
    // Uses `levels` (none: the one default level) instead of the content file, starting at
    // `startLevel` (clamped); for tests, benchmarks and tools.
    static void SetLevels(std::vector<QualityLevel> levels, int startLevel);
    // Forgets the levels and the choice (the next call loads the content file again).
    static void Reset();

    void CheckLoaded(LoadCheck& check);

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Levels", &QualitySettings::Levels);
        type.Field("DefaultLevel", &QualitySettings::DefaultLevel);
    }
};

} // namespace engine
