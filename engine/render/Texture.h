#pragma once
// An RGBA8 image on the CPU. Renderers upload it and re-upload when Version() changes.
#include <cstdint>
#include <vector>

#include "engine/data/Asset.h"

namespace engine {

class Texture : public Asset {
public:
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // Width * Height * 4 bytes, rows bottom to top
    bool Smooth = true;               // linear filtering; false for pixel-exact atlases

    std::uint64_t Version() const { return _Version; }
    // Announces that Pixels (or the size) changed.
    void MarkChanged() { ++_Version; }

private:
    std::uint64_t _Version = 0;
};

} // namespace engine
