#pragma once
// Content by path. Content paths are relative, '/'-separated and never leave the content
// folders ("settings/GameSettings", "prefabs/Car"); the ".json" ending is optional. Folders
// are searched in order: those added with --content first, the built-in folder last.
// Assets load once and stay cached until unloaded; a Ref to an unloaded asset reads null.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/Asset.h"

namespace engine {

class Resources {
public:
    static void SetContentFolders(std::vector<std::filesystem::path> folders);
    // `--content DIR`: searched before the folders already known.
    static void AddContentFolderFirst(std::filesystem::path folder);
    static const std::vector<std::filesystem::path>& ContentFolders();

    // The file behind a content path, or nullopt. Unsafe paths (absolute, "..", backslashes)
    // log one error and give nullopt.
    static std::optional<std::filesystem::path> Resolve(std::string_view contentPath);
    // The first content folder's file at `relativeFile` (the exact name: "sounds/hit.wav",
    // "fonts/DejaVuSans.ttf"), or nullopt; unsafe paths give nullopt without a line. Files
    // are found through ContentFile, so a phone's packaged assets count.
    static std::optional<std::filesystem::path> FindFile(std::string_view relativeFile);
    // True when the path is relative, stays inside the content folders and names a file.
    static bool IsSafeContentPath(std::string_view contentPath);
    // Content path without its ".json" ending, as used for cache keys and in saved files.
    static std::string Normalize(std::string_view contentPath);

    // Parses the file; on failure logs "<path>: <what went wrong>" and gives nullopt.
    static std::optional<nlohmann::json> ReadJson(std::string_view contentPath, std::string* failure = nullptr);

    // Loads (or returns the cached) asset of any registered type; null with one error line
    // when it is missing, unreadable, of an unknown type or not of type T.
    // With `failure` given, nothing is logged and the reason is written there instead.
    static Asset* LoadAsset(std::string_view contentPath, std::string* failure = nullptr);
    template <class T>
    static T* Load(std::string_view contentPath) {
        Asset* asset = LoadAsset(contentPath);
        if (asset == nullptr) return nullptr;
        T* typed = dynamic_cast<T*>(asset);
        if (typed == nullptr) WrongType(contentPath);
        return typed;
    }
    // True when the asset is cached (without loading it).
    static bool IsLoaded(std::string_view contentPath);
    // Unloads one asset (its Refs read null) or all of them.
    static void Unload(Asset& asset);
    static void UnloadAll();

private:
    static void WrongType(std::string_view contentPath);
};

} // namespace engine
