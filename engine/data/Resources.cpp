/*
 * Finds content files in an ordered list of folders, parses them and keeps the assets made from
 * them in one cache. A load normalizes the path into a cache key, reads and checks the JSON, picks
 * the type by its "type" string, and stores the asset before filling it. Failures go either to the
 * caller's string or to the log. Folders and cache sit in a single shared store, so folders have
 * to be set before the first load that needs them.
 */
#include "engine/data/Resources.h"

#include <memory>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/data/LoadContext.h"
#include "engine/data/NestingLimits.h"
#include "engine/data/Prefab.h"
#include "engine/data/SceneSerializer.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {
// Owns the loaded assets under their normalized paths. They are held by pointer, so a reference to
// an asset survives the map growing while nested assets load.
struct Store {
    std::vector<std::filesystem::path> Folders;
    std::unordered_map<std::string, std::unique_ptr<Asset>> Assets;
};
Store& TheStore() {
    static Store store;
    return store;
}

std::string WithEnding(std::string path) {
    constexpr std::string_view ending = ".json";
    if (path.size() < ending.size() || path.compare(path.size() - ending.size(), ending.size(), ending) != 0) {
        path += ending;
    }
    return path;
}

void Report(std::string* failure, std::string_view where, std::string message) {
    if (failure != nullptr) {
        *failure = std::move(message);
    } else {
        Log::Error(std::string(where) + ": " + message);
    }
}
} // namespace

void Resources::SetContentFolders(std::vector<std::filesystem::path> folders) { TheStore().Folders = std::move(folders); }

void Resources::AddContentFolderFirst(std::filesystem::path folder) {
    auto& folders = TheStore().Folders;
    folders.insert(folders.begin(), std::move(folder));
}

const std::vector<std::filesystem::path>& Resources::ContentFolders() { return TheStore().Folders; }

// Checks the path step by step, so "a//b", "./a" and "a/../b" all fail, as does anything with a
// colon, such as a drive letter. The loop runs while `start` is at most the size, so that "a/" is
// seen to end in an empty step and is refused.
bool Resources::IsSafeContentPath(std::string_view contentPath) {
    if (contentPath.empty() || contentPath.front() == '/' || contentPath.find('\\') != std::string_view::npos ||
        contentPath.find(':') != std::string_view::npos || contentPath.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= contentPath.size()) {
        const std::size_t slash = contentPath.find('/', start);
        const std::string_view step = contentPath.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (step.empty() || step == "." || step == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string Resources::Normalize(std::string_view contentPath) {
    std::string path(contentPath);
    constexpr std::string_view ending = ".json";
    // Takes off one ending, and only if something stands before it: "prefabs/Car.json" becomes
    // "prefabs/Car", while a bare ".json" stays as it is.
    if (path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0) {
        path.resize(path.size() - ending.size());
    }
    return path;
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view contentPath) {
    if (!IsSafeContentPath(contentPath)) {
        Log::Error("'" + std::string(contentPath) + "': content paths must be relative and stay inside the content folder");
        return std::nullopt;
    }
    return FindFile(WithEnding(std::string(contentPath)));
}

std::optional<std::filesystem::path> Resources::FindFile(std::string_view relativeFile) {
    if (!IsSafeContentPath(relativeFile)) return std::nullopt;
    // The first folder that has the file wins, so an earlier folder's copy hides the same path in
    // later ones.
    for (const auto& folder : TheStore().Folders) {
        const std::filesystem::path candidate = folder / relativeFile;
        if (ContentFile::Exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<nlohmann::json> Resources::ReadJson(std::string_view contentPath, std::string* failure) {
    const std::string where(contentPath);
    // Tested before `Resolve`, which logs an unsafe path on its own and would do so even when the
    // caller asked for the reason in `failure`.
    if (!IsSafeContentPath(contentPath)) {
        Report(failure, where, "content paths must be relative and stay inside the content folder");
        return std::nullopt;
    }
    const std::optional<std::filesystem::path> file = Resolve(contentPath);
    if (!file) {
        Report(failure, where, "file not found in the content folders");
        return std::nullopt;
    }
    const std::optional<std::string> text = ContentFile::Read(*file);
    if (!text) {
        Report(failure, where, "file cannot be read");
        return std::nullopt;
    }
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded()) {
        // Parse again with exceptions only to learn where the syntax broke.
        std::string detail = "JSON syntax error";
        try {
            [[maybe_unused]] const auto strict = nlohmann::json::parse(*text);
        } catch (const nlohmann::json::parse_error& error) {
            detail = "JSON syntax error at byte " + std::to_string(error.byte);
        }
        Report(failure, where, detail);
        return std::nullopt;
    }
    // Depth is checked before the document is returned, so the recursive merging and building done
    // later never start on a tree over the limit.
    if (const std::optional<std::string> deep = NestingLimits::FirstTooDeep(document)) {
        Report(failure, where, *deep + ": " + NestingLimits::TooDeepMessage());
        return std::nullopt;
    }
    return document;
}

// A cached asset is returned as it is, even one still being filled further up the call stack.
// Failures before anything is cached leave no entry, so a later call tries the file again.
Asset* Resources::LoadAsset(std::string_view contentPath, std::string* failure) {
    const std::string key = Normalize(contentPath);
    Store& store = TheStore();
    if (auto it = store.Assets.find(key); it != store.Assets.end()) return it->second.get();

    std::optional<nlohmann::json> document = ReadJson(key, failure);
    if (!document) return nullptr;
    if (!document->is_object() || !document->contains("type") || !(*document)["type"].is_string()) {
        Report(failure, key, "an asset file needs a \"type\"");
        return nullptr;
    }
    const std::string type = (*document)["type"].get<std::string>();
    LoadContext context(key);
    if (type == "Prefab") {
        std::optional<nlohmann::json> resolved = SceneSerializer::ResolvePrefabJson(key, *document, context);
        auto prefab = std::make_unique<Prefab>();
        // `Build` takes the prefab's name and its entry on the build stack from `Path`, so it must
        // be set first.
        prefab->Path = key;
        Prefab& ref = *prefab;
        store.Assets.emplace(key, std::move(prefab));
        // Building may load other prefabs and grow the cache; `ref` stays good because the map
        // holds pointers. On failure the entry is erased, which destroys the prefab, so `ref` must
        // not be used after that.
        if (!resolved || !ref.Build(*resolved, context)) {
            // The reason is already logged against the prefab file itself.
            store.Assets.erase(key);
            if (failure != nullptr) *failure = "the prefab cannot be built (see the error above)";
            return nullptr;
        }
        return &ref;
    }
    const TypeInfo* info = TypeRegistry::Find(type);
    if (info == nullptr || !info->CreateAsset) {
        Report(failure, key, "unknown asset type '" + type + "'");
        return nullptr;
    }
    std::unique_ptr<Asset> asset = info->CreateAsset();
    asset->Path = key;
    Asset& ref = *asset;
    // Cached before its fields load, so assets that refer to each other load once.
    store.Assets.emplace(key, std::move(asset));
    info->LoadFields(&ref, *document, context, {"type"});
    // An asset file has no object tree for "#" references to point into. Each one is reported and
    // left unassigned, and the asset still loads.
    for (const auto& pending : context.PendingReferences) {
        context.ErrorAt(pending.JsonPath, "'#" + pending.Target + "': in-file references belong in scenes and prefabs");
    }
    ref.OnLoaded();
    return &ref;
}

bool Resources::IsLoaded(std::string_view contentPath) {
    const auto& assets = TheStore().Assets;
    const auto it = assets.find(Normalize(contentPath));
    return it != assets.end() && it->second->IsAlive();
}

void Resources::WrongType(std::string_view contentPath) {
    Log::Error(std::string(contentPath) + ": the asset is not of the requested type");
}

void Resources::Unload(Asset& asset) {
    auto& assets = TheStore().Assets;
    // Looks the asset up by address, since the caller has no key. `Unload` runs before the erase
    // because erasing destroys the asset, and the loop must return at once as both the iterator
    // and `asset` are then gone. An asset that is not cached is only told to unload.
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        if (it->second.get() == &asset) {
            asset.Unload();
            assets.erase(it);
            return;
        }
    }
    asset.Unload();
}

void Resources::UnloadAll() {
    auto& assets = TheStore().Assets;
    // Every asset is unloaded before the first one is destroyed, so none is unloaded while others
    // are already gone.
    for (auto& [path, asset] : assets) asset->Unload();
    assets.clear();
}

} // namespace engine
