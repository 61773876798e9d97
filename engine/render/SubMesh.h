#pragma once
// A run of a mesh's triangle indices drawn with one material slot.
#include <cstdint>

namespace engine {

struct SubMesh {
    std::uint32_t First = 0; // index into Triangles (a multiple of 3)
    std::uint32_t Count = 0; // number of indices (a multiple of 3)

    bool operator==(const SubMesh&) const = default;
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("First", &SubMesh::First);
        type.Field("Count", &SubMesh::Count);
    }
};

} // namespace engine
