/*
 * Holds integer settings in one process-wide map and mirrors them to a JSON file. Reads and
 * changes by key reach the map through LoadedStore, which picks the default file and parses it on
 * first use. A change is made in the map first, then Save rewrites the whole file from it. Trouble
 * with the file is logged rather than returned to the caller, so the map can be ahead of the disk
 * after a failed write.
 */
#include "engine/core/Preferences.h"

#include <SDL.h>

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

#if __has_include(<unistd.h>)
#include <unistd.h>
#define WHEELHOUSE_HAS_FSYNC 1
#endif

namespace engine {
namespace {
struct Store {
    std::filesystem::path _File;
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, int, std::less<>> _Values;
    // Separate from _Loaded because File() can settle the path without reading anything.
    bool _FileChosen = false;
    bool _Loaded = false;
};

Store& GetStore() {
    static Store store;
    return store;
}

void ReportDamaged(const std::filesystem::path& file, std::string_view what) {
    std::string message = "Preferences file ";
    message += file.string();
    message += " is damaged (";
    message += what;
    message += "); using defaults";
    Log::Error(message);
}

void ReportWriteFailure(const std::filesystem::path& file, std::string_view reason) {
    std::string message = "Could not write preferences file ";
    message += file.string();
    message += " (";
    message += reason;
    message += ")";
    Log::Error(message);
}

// Accepts only whole numbers that fit an int and leaves result untouched otherwise. The parser
// stores non-negative integers as unsigned, so 3000000000 is refused in the first branch, while -5
// falls through to the signed one. 2.0 is a floating-point value and is refused too.
bool ReadInt(const nlohmann::json& value, int& result) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        result = static_cast<int>(number);
        return true;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return false;
        }
        result = static_cast<int>(number);
        return true;
    }
    return false;
}

void Load(Store& store) {
    store._Values.clear();
    // Set before reading, so a damaged file is reported once and not parsed again on every access.
    store._Loaded = true;

    std::error_code error;
    if (!std::filesystem::exists(store._File, error)) {
        return; // Nothing saved yet: every key takes its default.
    }
    std::ifstream input(store._File, std::ios::binary);
    if (!input) {
        ReportDamaged(store._File, "cannot be opened");
        return;
    }
    std::ostringstream contents;
    contents << input.rdbuf();
    const std::string text = contents.str();

    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& exception) {
        // parse_error derives from exception, so this more specific handler has to come first to
        // report the position.
        ReportDamaged(store._File, "syntax error at byte " + std::to_string(exception.byte));
        return;
    } catch (const nlohmann::json::exception&) {
        ReportDamaged(store._File, "unreadable JSON");
        return;
    }
    if (!root.is_object()) {
        ReportDamaged(store._File, std::string("top level is ") + root.type_name() + ", not an object");
        return;
    }

    std::string firstBadKey;
    int badCount = 0;
    for (const auto& [key, value] : root.items()) {
        int number = 0;
        if (ReadInt(value, number)) {
            // Good entries are kept even when others are bad. A bad one never enters the map, so
            // the next Save drops it from the file.
            store._Values.emplace(key, number);
        } else if (badCount++ == 0) {
            firstBadKey = key;
        }
    }
    if (badCount > 0) {
        std::string what = "value of \"" + firstBadKey + "\" is not an integer";
        if (badCount > 1) {
            what += " (and " + std::to_string(badCount - 1) + " more)";
        }
        ReportDamaged(store._File, what);
    }
}

Store& LoadedStore() {
    Store& store = GetStore();
    if (!store._FileChosen) {
        store._File = Preferences::DefaultFile();
        store._FileChosen = true;
    }
    if (!store._Loaded) {
        Load(store);
    }
    return store;
}

// Returns true only if every step succeeded; otherwise reason holds the system's error text. Once
// the file is open, a failed step does not return early, so fclose is always reached.
bool WriteAll(const std::filesystem::path& file, const std::string& text, std::string& reason) {
    std::FILE* output = std::fopen(file.string().c_str(), "wb");
    if (output == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), output) == text.size();
    // The call stands left of && so that it runs even after a short write.
    ok = std::fflush(output) == 0 && ok;
#ifdef WHEELHOUSE_HAS_FSYNC
    // Reach the disk before the rename, or a power cut could leave an empty file behind.
    ok = ::fsync(::fileno(output)) == 0 && ok;
#endif
    if (!ok) {
        reason = std::strerror(errno);
    }
    // Closing can fail as well, but its error is recorded only when no earlier step has failed.
    if (std::fclose(output) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    return ok;
}

void Save(const Store& store) {
    std::error_code error;
    const std::filesystem::path folder = store._File.parent_path();
    // A bare file name has an empty parent path, and there is no folder to create.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            ReportWriteFailure(store._File, error.message());
            return;
        }
    }

    // Starts as an explicit object because a default json value is null: an empty store would be
    // written as "null", which Load rejects.
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : store._Values) {
        root[key] = value;
    }
    const std::string text = root.dump(2) + "\n";

    // Write a sibling file and rename it over the real one, so readers only ever see a
    // complete old or complete new file.
    std::filesystem::path temporary = store._File;
    // Appends to the name, giving "preferences.json.tmp" beside the real file; staying in one
    // folder keeps the rename within one file system.
    temporary += ".tmp";
    std::string reason;
    if (!WriteAll(temporary, text, reason)) {
        std::filesystem::remove(temporary, error);
        ReportWriteFailure(store._File, reason);
        return;
    }
    std::filesystem::rename(temporary, store._File, error);
    if (error) {
        // Copied first because the remove below overwrites error.
        const std::string renameReason = error.message();
        std::filesystem::remove(temporary, error);
        ReportWriteFailure(store._File, renameReason);
    }
}
} // namespace

int Preferences::GetInt(std::string_view key, int defaultValue) {
    const Store& store = LoadedStore();
    const auto found = store._Values.find(key);
    return found != store._Values.end() ? found->second : defaultValue;
}

void Preferences::SetInt(std::string_view key, int value) {
    Store& store = LoadedStore();
    const auto found = store._Values.find(key);
    if (found != store._Values.end()) {
        found->second = value;
    } else {
        store._Values.emplace(std::string(key), value);
    }
    // Runs even if the value is unchanged, so each call costs a full file write.
    Save(store);
}

bool Preferences::HasKey(std::string_view key) {
    const Store& store = LoadedStore();
    return store._Values.find(key) != store._Values.end();
}

void Preferences::DeleteKey(std::string_view key) {
    Store& store = LoadedStore();
    const auto found = store._Values.find(key);
    if (found == store._Values.end()) {
        return;
    }
    store._Values.erase(found);
    Save(store);
}

void Preferences::DeleteAll() {
    Store& store = LoadedStore();
    store._Values.clear();
    Save(store);
}

// Load clears the map, so nothing carries over from the previous file, including values whose
// write failed.
void Preferences::SetFile(std::filesystem::path file) {
    Store& store = GetStore();
    store._File = std::move(file);
    store._FileChosen = true;
    Load(store);
}

// Does not load the file. The reference points into the shared store, so its content changes with
// the next SetFile.
const std::filesystem::path& Preferences::File() {
    Store& store = GetStore();
    if (!store._FileChosen) {
        store._File = DefaultFile();
        store._FileChosen = true;
    }
    return store._File;
}

std::filesystem::path Preferences::DefaultFile() {
    constexpr const char* FileName = "preferences.json";
#if defined(__unix__) && !defined(__ANDROID__)
    // SDL takes XDG_DATA_HOME as it is; the XDG base directory rules ignore an empty or
    // relative value (SDL would make a folder at the root or in the working folder).
    const char* dataHome = SDL_getenv("XDG_DATA_HOME");
    // An empty path is not absolute, so this catches both empty and relative values; an unset
    // variable goes on to SDL.
    if (dataHome != nullptr && !std::filesystem::path(dataHome).is_absolute()) {
        const char* home = SDL_getenv("HOME");
        if (home == nullptr || *home == '\0') return std::filesystem::path(".") / "wheelhouse-preferences.json";
        // This folder is not created here; Save makes it before the first write.
        return std::filesystem::path(home) / ".local" / "share" / "wheelhouse" / FileName;
    }
#endif
    // The platform's folder for the game's own data (made if missing).
    if (char* folder = SDL_GetPrefPath("", "wheelhouse")) {
        // The path copies the characters, so SDL's buffer can be freed before returning.
        std::filesystem::path file = std::filesystem::path(folder) / FileName;
        SDL_free(folder);
        return file;
    }
    // Reached when SDL returns null, leaving the working folder as the last resort.
    return std::filesystem::path(".") / "wheelhouse-preferences.json";
}

} // namespace engine
