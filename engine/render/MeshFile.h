#pragma once
// The binary mesh format: what the model importer writes and the game loads, because a few
// thousand vertices per panel in JSON text would be megabytes to parse at every start.
//
// Little-endian, no padding:
//   header   "WHMESH1\0" (8 bytes), then five uint32: vertex count, index count, sub-mesh
//            count, flags (bit 0: normals follow, bit 1: texture coordinates follow, bit 2:
//            levels of detail follow), and a reserved 0
//   float32  positions, 3 per vertex
//   float32  normals, 3 per vertex (when flagged)
//   float32  texture coordinates, 2 per vertex (when flagged)
//   uint32   indices, three per triangle
//   uint32   sub-meshes: First and Count, two per sub-mesh
//   levels   (when flagged) uint32 level count, then per level (MeshLod.h), coarser and
//            coarser: float32 error (m, not below the level before), uint32 index count,
//            uint32 sub-mesh count (the mesh's), uint32 indices into the mesh's vertices,
//            uint32 First and Count per sub-mesh
// Nothing may follow. A file that breaks any of this is rejected whole with the reason.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {

class MeshFile {
public:
    static constexpr std::string_view Magic{"WHMESH1\0", 8};
    static constexpr std::uint32_t HasNormals = 1u << 0;
    static constexpr std::uint32_t HasUV = 1u << 1;
    static constexpr std::uint32_t HasLods = 1u << 2;

    // The file's bytes for the mesh's arrays (normals and texture coordinates only when there
    // is one per vertex).
    static std::string Encode(const Mesh& mesh);
    // Fills the mesh's arrays from the bytes and gives true; on a malformed file gives false,
    // leaves the mesh as it was and writes what is wrong in `error` (one phrase, no file name).
    static bool Decode(std::string_view bytes, Mesh& mesh, std::string& error);
};

} // namespace engine
