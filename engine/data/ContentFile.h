#pragma once
// Whole-file reads through SDL's file abstraction (SDL_RWops). On a desktop these are files
// on disk; in a phone's package a relative path names a packaged asset, which is not a file
// the standard library could open. Every read of content (JSON, sounds, images, fonts) and
// of the executable's own inputs (designer scene files, input scripts) goes through here.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class ContentFile {
public:
    // True when `path` names something readable that is not a folder (a file, or an asset
    // of the package the game runs from).
    static bool Exists(const std::filesystem::path& path);
    // The whole file; nullopt when it cannot be opened or read, with the reason in `reason`.
    static std::optional<std::string> Read(const std::filesystem::path& path, std::string* reason = nullptr);
};

} // namespace engine
