/*
 * Turns a bottom-up RGBA image into an opaque PNG file. The pixels are checked, flipped into a
 * copy, encoded to memory and only then written out, so an image that fails to encode leaves an
 * existing file at the path untouched. Each failure logs one line and returns false.
 */
#include "engine/render/Screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace engine {

bool Screenshot::SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // The sign tests come first: a negative width would have made row a huge unsigned number.
    if (width <= 0 || height <= 0 || pixels.size() < row * static_cast<std::size_t>(height)) {
        Log::Error("Screenshot '" + path + "': no image to write");
        return false;
    }
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // With a height of 3, output row 0 takes input row 2, row 1 stays and row 2 takes row 0.
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &pixels[static_cast<std::size_t>(height - 1 - y) * row], row);
    }
    // The framebuffer's alpha is whatever blending left there; a screenshot is opaque.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    // Encoded in memory and written here, so that a failed write (a full disk) is noticed:
    // stb's own file writer does not check.
    std::vector<std::uint8_t> png;
    // stb may deliver the PNG in several pieces, so each is added at the end.
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, flipped.data(), static_cast<int>(row)) == 0) {
        Log::Error("Screenshot '" + path + "': cannot be encoded");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Log::Error("Screenshot '" + path + "': cannot be written (" + std::strerror(errno) + ")");
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Saved before fclose, which can change errno. Closing also flushes buffered bytes, so a write
    // error may first show up there; the log then uses the newer errno.
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        Log::Error("Screenshot '" + path + "': cannot be written (" + std::strerror(written ? errno : writeError) + ")");
        return false;
    }
    return true;
}

} // namespace engine
