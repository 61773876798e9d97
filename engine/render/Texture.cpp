/*
 * Fills a texture's pixels after loading, either by decoding the file named in Image or by
 * accepting the Pixels given inline. Image wins when both are set. Every outcome, including the
 * white fallback pixel, ends in MarkChanged, so the version moves on and renderers know to upload
 * again.
 */
#include "engine/render/Texture.h"

#include <cstring>
#include <filesystem>

#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/data/Resources.h"

namespace engine {
namespace {

// Parts are compared whole: "a/../b.png" is refused, while "a..b.png" passes. Backslashes are
// refused because some platforms treat them as ordinary characters, which would hide a ".." from
// the loop. A root name is tested separately since a Windows path such as "C:x.png" has one
// without being absolute.
bool IsSafeRelative(const std::string& path) {
    if (path.empty() || path.find('\\') != std::string::npos) return false;
    const std::filesystem::path p(path);
    if (p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

} // namespace

void Texture::OnLoaded() {
    const std::string where = (Path.empty() ? std::string("Texture") : Path);
    auto fail = [&](const std::string& field, const std::string& message) {
        Log::Error(where + ": " + field + ": " + message + "; a white pixel is used");
        Width = Height = 1;
        Pixels.assign({255, 255, 255, 255});
        MarkChanged();
    };
    if (!Image.empty()) {
        if (!IsSafeRelative(Image))
            return fail("Image", "'" + Image + "' must be relative and stay inside the content folder");
        const std::optional<std::filesystem::path> file = Resources::FindFile(Image);
        const std::optional<std::string> bytes = file ? ContentFile::Read(*file) : std::nullopt;
        if (bytes) {
            int width = 0, height = 0, channels = 0;
            // Images store their top row first; ours run bottom to top like GL textures.
            stbi_set_flip_vertically_on_load(1);
            // The final 4 asks for RGBA whatever the file holds, which the size computed for
            // Pixels below relies on; channels receives the file's own count.
            stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                  static_cast<int>(bytes->size()), &width, &height, &channels, 4);
            // The flip flag is a global stb setting, so it is put back before the result is
            // examined, on failure too.
            stbi_set_flip_vertically_on_load(0);
            if (data == nullptr)
                return fail("Image", "'" + Image + "' cannot be decoded (" + stbi_failure_reason() + ")");
            Width = width;
            Height = height;
            Pixels.assign(data, data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
            stbi_image_free(data);
            MarkChanged();
            return;
        }
        return fail("Image", "'" + Image + "' not found in the content folders");
    }
    // A 2 x 1 image needs exactly 8 bytes. Sizes of zero or less are rejected before the casts to
    // unsigned.
    if (Width <= 0 || Height <= 0 ||
        Pixels.size() != static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4) {
        return fail("Pixels", std::to_string(Pixels.size()) + " bytes do not make a " + std::to_string(Width) + " x " +
                                  std::to_string(Height) + " RGBA image");
    }
    MarkChanged();
}

} // namespace engine
