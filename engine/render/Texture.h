#pragma once
// An RGBA8 image on the CPU. Renderers upload it and re-upload when Version() changes.
//
// JSON: {"type": "Texture", "Image": "textures/Asphalt.png", "Smooth": true}: the image file
// (PNG, JPEG, ...) is looked up in the content folders like any content path; or a tiny
// image written out: {"Width": 2, "Height": 1, "Pixels": [255, 0, 0, 255, 0, 0, 255, 255]}.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/Asset.h"

namespace engine {

class Texture : public Asset {
public:
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // Width * Height * 4 bytes, rows bottom to top
    bool Smooth = true;               // linear filtering; false for pixel-exact atlases
    bool Mipmaps = true;              // smooth only: filtered smaller copies for minified sampling;
                                      // false for distance fields, which must be read at full detail
    bool Repeat = false;              // coordinates beyond 0..1 tile the image; else edges clamp
    std::string Image;                // content path of an image file to load the pixels from

    std::uint64_t Version() const { return _Version; }
    // Announces that Pixels (or the size) changed.
    void MarkChanged() { ++_Version; }

    // Reads Image when set; checks that Pixels matches the size. Failures leave a 1 x 1
    // white image and log one error line naming the file and field.
    void OnLoaded() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Width", &Texture::Width);
        type.Field("Height", &Texture::Height);
        type.Field("Pixels", &Texture::Pixels);
        type.Field("Smooth", &Texture::Smooth);
        type.Field("Mipmaps", &Texture::Mipmaps);
        type.Field("Repeat", &Texture::Repeat);
        type.Field("Image", &Texture::Image);
    }

private:
    std::uint64_t _Version = 0;
};

} // namespace engine
