#pragma once
// The ground's tileable textures: a colour image and a detail normal map
// (tangent space, x along the image's columns, y along its rows, z out of the
// surface; stored * 0.5 + 0.5) per surface, made from TileNoise so that both
// wrap around the tile without a seam.
#include <cstdint>
#include <string>
#include <vector>

namespace texgen {

struct SurfaceImage {
    int Size = 0;                     // width and height in pixels
    std::vector<std::uint8_t> Color;  // Size * Size * 4, rows bottom to top
    std::vector<std::uint8_t> Normal; // Size * Size * 4
};

struct SurfaceRecipe {
    const char* Name; // asset name: "textures/<Name>" and "textures/<Name>Normal"
    int Size;         // pixels across
    float Bumpiness;  // height-to-normal strength
};

// Every surface texgen writes: Asphalt, Grass, Sand, Dirt, Gravel, Concrete,
// Snow, Ice, Paint.
const std::vector<SurfaceRecipe>& SurfaceRecipes();
// The images of the named recipe; an unknown name gives an empty image.
SurfaceImage MakeSurface(const std::string& name);

} // namespace texgen
