// Writes the UI's few shapes as texture assets (white, coverage in alpha, so an
// Image's colour tints them) into a content folder at build time:
// "textures/Disc" for round buttons and knobs, "textures/SteeringWheel" for the
// on-screen wheel (rim, three spokes, hub and a mark at the top so its turn
// shows), "textures/Ring" for gauge rims and bands (a radially filled ring draws
// an arc), "textures/Needle" for gauge needles (tapering from the hub at the
// bottom to the tip at the top). Edges are anti-aliased by 4 x 4 supersampling. And the ground's
// tileable surfaces (SurfaceTextures): "textures/<Name>" for the colour and
// "textures/<Name>Normal" for the detail normal map, each a PNG with a texture
// asset that repeats it; the renderer builds their mipmaps on upload.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include "tools/texgen/SurfaceTextures.h"

namespace {

using Shape = std::function<bool(float x, float y)>; // x, y in -1..1 from the
                                                     // centre, y up

// Distance from (x, y) to the segment from the centre along the angle `degrees`
// (0 = up, counter-clockwise) out to `length`.
float SpokeDistance(float x, float y, float degrees, float length) {
    const float a = degrees * 3.14159265f / 180.f;
    const float dx = -std::sin(a), dy = std::cos(a);
    const float along = std::clamp(x * dx + y * dy, 0.f, length);
    return std::hypot(x - dx * along, y - dy * along);
}

bool Disc(float x, float y) { return x * x + y * y <= 0.97f * 0.97f; }

bool Ring(float x, float y) {
    const float r = std::hypot(x, y);
    return r <= 0.98f && r >= 0.88f;
}

bool Needle(float x, float y) {
    // Full width at the bottom, a sixth of it at the tip; rounded at both ends.
    const float along = (y + 1.f) * 0.5f;
    const float halfWidth = 0.9f - 0.75f * along;
    if (y > 0.97f) return false;
    if (y < -0.97f + halfWidth) return std::hypot(x, y - (-0.97f + halfWidth)) <= halfWidth;
    return std::abs(x) <= halfWidth;
}

bool SteeringWheel(float x, float y) {
    const float r = std::hypot(x, y);
    if (r > 0.98f) return false;
    if (r >= 0.74f) return true;                                 // rim
    if (r <= 0.22f) return true;                                 // hub
    if (y > 0 && std::abs(x) < 0.07f && r >= 0.62f) return true; // the mark at the top
    for (float spoke : {90.f, 180.f, 270.f}) {
        if (SpokeDistance(x, y, spoke, 0.8f) < 0.075f) return true;
    }
    return false;
}

nlohmann::json Texture(int size, const Shape& inside) {
    constexpr int Samples = 4;
    nlohmann::json pixels = nlohmann::json::array();
    for (int row = 0; row < size; ++row) { // bottom to top
        for (int column = 0; column < size; ++column) {
            int covered = 0;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const float x = ((column + (sx + 0.5f) / Samples) / size) * 2.f - 1.f;
                    const float y = ((row + (sy + 0.5f) / Samples) / size) * 2.f - 1.f;
                    covered += inside(x, y) ? 1 : 0;
                }
            }
            for (int channel = 0; channel < 3; ++channel) pixels.push_back(255);
            pixels.push_back(covered * 255 / (Samples * Samples));
        }
    }
    return {{"type", "Texture"}, {"Width", size}, {"Height", size}, {"Smooth", true}, {"Pixels", std::move(pixels)}};
}

// Writes `document` to `file` through a temporary, so a reader never sees half
// a file.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << text;
    std::filesystem::rename(temporary, file);
}

bool WritePng(const std::filesystem::path& file, int size, const std::vector<std::uint8_t>& rgba) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // Our rows run bottom to top; image files store the top row first.
    stbi_flip_vertically_on_write(1);
    const bool written = stbi_write_png(temporary.string().c_str(), size, size, 4, rgba.data(), size * 4) != 0;
    if (written) std::filesystem::rename(temporary, file);
    return written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: texgen OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "textures";
    std::filesystem::create_directories(folder);
    const std::pair<const char*, nlohmann::json> textures[] = {
        {"Disc", Texture(64, Disc)},
        {"SteeringWheel", Texture(128, SteeringWheel)},
        {"Ring", Texture(256, Ring)},
        {"Needle", Texture(64, Needle)},
    };
    for (const auto& [name, document] : textures) WriteText(folder / (std::string(name) + ".json"), document.dump());
    for (const texgen::SurfaceRecipe& recipe : texgen::SurfaceRecipes()) {
        const texgen::SurfaceImage image = texgen::MakeSurface(recipe.Name);
        for (const auto& [suffix, pixels] :
             {std::pair{std::string(), &image.Color}, std::pair{std::string("Normal"), &image.Normal}}) {
            const std::string name = recipe.Name + suffix;
            if (!WritePng(folder / (name + ".png"), image.Size, *pixels)) {
                std::fprintf(stderr, "texgen: cannot write %s.png\n", name.c_str());
                return 1;
            }
            const nlohmann::json asset = {
                {"type", "Texture"}, {"Image", "textures/" + name + ".png"}, {"Repeat", true}, {"Smooth", true}};
            WriteText(folder / (name + ".json"), asset.dump());
        }
    }
    return 0;
}
