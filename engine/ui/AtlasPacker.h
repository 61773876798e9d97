#pragma once
// Places boxes in a square atlas on shelves: rows filled left to right, a new row opened
// under the last one when a box no longer fits beside the others. Boxes keep `Gap` texels
// apart, so that linear filtering near one box never reads its neighbour. Placing the
// tallest boxes first wastes the least space; the packer itself keeps any order.
#include <optional>

namespace engine {

struct AtlasPlace {
    int X = 0; // texels from the atlas's left edge
    int Y = 0; // texels from the atlas's top edge, y down (the order glyph rows are made in)
};

class AtlasPacker {
public:
    static constexpr int Gap = 1;

    explicit AtlasPacker(int size);

    int Size() const { return _Size; }
    // Where a width x height box goes; nullopt when it cannot fit (the atlas is full, or
    // the box is larger than the atlas or not positive).
    std::optional<AtlasPlace> Place(int width, int height);

private:
    int _Size = 0;
    int _ShelfTop = 0;    // top of the row being filled
    int _ShelfHeight = 0; // tallest box in it
    int _ShelfX = 0;      // next free column in it
};

} // namespace engine
