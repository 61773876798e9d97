// fontgen FONT PIXELS OUT: rasterises the font's signed-distance-field atlas at PIXELS and
// writes it with its glyph table in the baked form Font reads (Font::SaveBaked), so the game
// loads the atlas instead of rasterising it when it first shows text.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ui/Font.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen FONT PIXELS OUT\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file && !file.eof()) {
        std::fprintf(stderr, "fontgen: %s: cannot be read\n", argv[1]);
        return 1;
    }
    engine::Font font;
    if (!font.LoadFromMemory(std::move(bytes), std::strtof(argv[2], nullptr), argv[1])) return 1;
    if (!font.SaveBaked(argv[3])) {
        std::fprintf(stderr, "fontgen: %s: cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
