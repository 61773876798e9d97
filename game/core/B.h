#pragma once
// Static access to the settings. The root asset "Settings" is loaded on first access and
// cached for the whole process; it is loaded again only when the cached asset was unloaded.
//
// A missing root asset (or a root without one of its two parts) is a content error: it is
// logged once and the game runs on default-constructed settings, so callers always get a
// usable object.
#include <string_view>

#include "game/core/GameSettings.h"
#include "game/core/ResourcesSettings.h"
#include "game/core/Settings.h"

namespace game {

class B {
public:
    // Content name of the root asset.
    static constexpr std::string_view SettingsName = "Settings";

    // The root asset: the cached one, else freshly loaded, else the defaults.
    static game::Settings& Settings();
    // Settings().GameSettings, or default game settings when the root has none.
    static game::GameSettings& GameSettings();
    // Settings().ResourcesSettings, or default resources settings when the root has none.
    static game::ResourcesSettings& ResourcesSettings();

    // Forgets the cache and restores the defaults, so the next access loads (and reports)
    // again; for tests and for a change of content folders.
    static void Reset();
};

} // namespace game
