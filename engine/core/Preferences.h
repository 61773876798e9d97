#pragma once
// Persistent integer settings (volume, camera mode, unlocked tracks) kept in one JSON file.
// Not thread-safe: call from the main thread only.
//
//   GetInt(key, defaultValue)   stored value, or defaultValue when the key is absent.
//   SetInt(key, value)          stores the value and writes the whole file right away.
//   HasKey(key)                 whether a value is stored for key.
//   DeleteKey(key)              forgets key (writes the file if it was present).
//   DeleteAll()                 forgets everything (writes an empty file).
//   SetFile(path)               switches to another file and loads it now (tests use a
//                               temporary file).
//   File()                      the file in use.
//   DefaultFile()               preferences.json in SDL's preference folder for the game
//                               (SDL_GetPrefPath; the folder is made if missing): on a phone
//                               the app's own storage; on Linux $XDG_DATA_HOME/wheelhouse/
//                               (an empty or relative XDG_DATA_HOME is ignored, as the XDG
//                               rules say), else $HOME/.local/share/wheelhouse/; without
//                               either, ./wheelhouse-preferences.json.
//
// The file is a JSON object of string to integer, loaded on first access. Writes go to
// "<file>.tmp" in the same folder (created if missing), are flushed, then renamed over the
// file, so a crash never leaves a half-written file. A damaged file (bad syntax, not an
// object, values that are not integers) yields defaults for whatever cannot be read, one
// Log::Error line naming the file, and is left as it is until the next change is written.
// Failed writes are logged and otherwise ignored; values stay available in memory.
#include <filesystem>
#include <string_view>

namespace engine {

class Preferences {
public:
    static int GetInt(std::string_view key, int defaultValue);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    static void SetFile(std::filesystem::path file);
    static const std::filesystem::path& File();
    static std::filesystem::path DefaultFile();
};

} // namespace engine
