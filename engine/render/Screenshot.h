#pragma once
// Writes RGBA8 images (rows bottom to top, as the renderer reads them back) to PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
public:
    // Writes `pixels` (width * height * 4 bytes, bottom row first) as an opaque PNG, top row
    // first as image files expect. False, with one error line, when it cannot be written.
    static bool SavePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels);
};

} // namespace engine
