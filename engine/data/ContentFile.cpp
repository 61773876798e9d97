#include "engine/data/ContentFile.h"

#include <SDL.h>

namespace engine {

bool ContentFile::Exists(const std::filesystem::path& path) {
    std::error_code error;
    // A path the file system knows is answered by it (SDL would also open a folder); one it
    // does not know may still be a packaged asset.
    if (std::filesystem::exists(path, error)) return std::filesystem::is_regular_file(path, error);
    SDL_RWops* file = SDL_RWFromFile(path.string().c_str(), "rb");
    if (file == nullptr) return false;
    SDL_RWclose(file);
    return true;
}

std::optional<std::string> ContentFile::Read(const std::filesystem::path& path, std::string* reason) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        if (reason != nullptr) *reason = "is a folder";
        return std::nullopt;
    }
    SDL_RWops* file = SDL_RWFromFile(path.string().c_str(), "rb");
    if (file == nullptr) {
        if (reason != nullptr) *reason = SDL_GetError();
        return std::nullopt;
    }
    std::string bytes;
    const Sint64 size = SDL_RWsize(file);
    if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
    char chunk[16384];
    for (std::size_t read; (read = SDL_RWread(file, chunk, 1, sizeof(chunk))) > 0;) bytes.append(chunk, read);
    SDL_RWclose(file);
    return bytes;
}

} // namespace engine
