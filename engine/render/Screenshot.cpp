#include "engine/render/Screenshot.h"

#include <cstring>

#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace engine {

bool Screenshot::SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (width <= 0 || height <= 0 || pixels.size() < row * static_cast<std::size_t>(height)) {
        Log::Error("Screenshot '" + path + "': no image to write");
        return false;
    }
    std::vector<std::uint8_t> flipped(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::memcpy(&flipped[static_cast<std::size_t>(y) * row],
                    &pixels[static_cast<std::size_t>(height - 1 - y) * row], row);
    }
    // The framebuffer's alpha is whatever blending left there; a screenshot is opaque.
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row)) == 0) {
        Log::Error("Screenshot '" + path + "': cannot be written");
        return false;
    }
    return true;
}

} // namespace engine
