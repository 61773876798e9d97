/*
 * Serves the settings from one process-wide cache. Settings() tries the cached asset, then a load,
 * then the defaults; the two part getters go through it and replace just their own part when the
 * root lacks it. A failed load is remembered, so it is neither retried nor logged again until
 * Reset.
 */
#include "game/core/B.h"

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace game {
namespace {

// Settings used when the content has none; the default root points at the default parts.
struct DefaultSettings {
    game::Settings Root;
    game::GameSettings Game;
    game::ResourcesSettings Resources;

    // Root points at its sibling members, so this object must stay where it was built; the cache
    // holds it by unique_ptr for that reason.
    DefaultSettings() {
        Root.Name = std::string(B::SettingsName);
        Root.GameSettings = &Game;
        Root.ResourcesSettings = &Resources;
    }
};

// A set Loaded is served first. With Loaded empty, Missing decides between trying a load and using
// the defaults.
struct SettingsCache {
    engine::Ref<game::Settings> Loaded;
    bool Missing = false; // the root could not be loaded: defaults until Reset
    std::unique_ptr<DefaultSettings> Defaults = std::make_unique<DefaultSettings>();
};

// Created on first use, so even a call made during static initialization finds it built.
SettingsCache& Cache() {
    static SettingsCache cache;
    return cache;
}

// "Settings asset "Settings"", the subject of every line below.
std::string Quoted() { return "Settings asset \"" + std::string(B::SettingsName) + "\""; }

game::Settings* LoadRoot() {
    // One line whatever went wrong: the loader's reason is folded into ours.
    if (!engine::Resources::Resolve(B::SettingsName)) {
        engine::Log::Error(Quoted() + " not found; running on default settings");
        return nullptr;
    }
    std::string failure;
    engine::Asset* asset = engine::Resources::LoadAsset(B::SettingsName, &failure);
    if (asset == nullptr) {
        engine::Log::Error(Quoted() + " could not be loaded (" + failure + "); running on default settings");
        return nullptr;
    }
    auto* settings = dynamic_cast<game::Settings*>(asset);
    if (settings == nullptr) {
        engine::Log::Error(Quoted() + " is not of type Settings; running on default settings");
        return nullptr;
    }
    // A missing part does not fail the load: the root is still cached, so this is logged once per
    // load and the getter supplies the default part.
    if (!settings->GameSettings) {
        engine::Log::Error(Quoted() + " has no GameSettings; running on default game settings");
    }
    if (!settings->ResourcesSettings) {
        engine::Log::Error(Quoted() + " has no ResourcesSettings; running on default resources settings");
    }
    return settings;
}

} // namespace

game::Settings& B::Settings() {
    SettingsCache& cache = Cache();
    // Missing stays false after a successful load, so if Loaded later turns up empty the code
    // below loads again.
    if (game::Settings* settings = cache.Loaded.Get()) return *settings;
    if (!cache.Missing) {
        if (game::Settings* settings = LoadRoot()) {
            cache.Loaded = settings;
            return *settings;
        }
        cache.Missing = true;
    }
    return cache.Defaults->Root;
}

game::GameSettings& B::GameSettings() {
    if (game::GameSettings* settings = Settings().GameSettings.Get()) return *settings;
    return Cache().Defaults->Game;
}

game::ResourcesSettings& B::ResourcesSettings() {
    if (game::ResourcesSettings* settings = Settings().ResourcesSettings.Get()) return *settings;
    return Cache().Defaults->Resources;
}

void B::Reset() {
    SettingsCache& cache = Cache();
    cache.Loaded.Reset();
    cache.Missing = false;
    // Fresh defaults drop any edits made through the returned references. The old objects are
    // destroyed here, so references to them must not be kept across a Reset.
    cache.Defaults = std::make_unique<DefaultSettings>();
}

} // namespace game
