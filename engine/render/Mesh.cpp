/*
 * Holds the mesh operations that prepare geometry and tell a renderer which indices to draw.
 * OnLoaded reads the binary file if one is named, then repairs or drops what does not fit
 * together, and ends with the bounds. The sub-mesh queries rely on that checking, the ones for
 * coarser levels most of all. They treat the full triangles and those of each level as one long
 * index sequence, with all levels indexing the same vertices.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/data/Resources.h"
#include "engine/render/MeshFile.h"

namespace engine {

// Has to run again after Vertices changes, since the stored box does not follow by itself.
void Mesh::RecalculateBounds() {
    _Bounds = engine::Bounds{};
    for (const Vector3& vertex : Vertices) _Bounds.Encapsulate(vertex);
}

// Adds each triangle's face normal to its three corners and then normalises, so corners sharing a
// vertex are shaded smoothly. A triangle of area 3 adds a vector of length 6, one of area 1 a
// vector of length 2, so the first counts three times as much.
void Mesh::RecalculateNormals() {
    Normals.assign(Vertices.size(), Vector3(0.f));
    // Testing i + 2 skips an incomplete last triangle and, unlike size() - 2, cannot wrap round on
    // an empty list.
    for (std::size_t i = 0; i + 2 < Triangles.size(); i += 3) {
        const std::uint32_t a = Triangles[i], b = Triangles[i + 1], c = Triangles[i + 2];
        if (a >= Vertices.size() || b >= Vertices.size() || c >= Vertices.size()) continue;
        // Unnormalised: its length is twice the area, which weights big faces more.
        const Vector3 face = glm::cross(Vertices[b] - Vertices[a], Vertices[c] - Vertices[a]);
        Normals[a] += face;
        Normals[b] += face;
        Normals[c] += face;
    }
    for (Vector3& normal : Normals) {
        const float length = glm::length(normal);
        // Vertices used by no valid triangle, or whose faces cancel out or have no area, point up
        // instead of being divided by nearly zero.
        normal = length > 1e-20f ? normal / length : Vector3(0, 1, 0);
    }
}

// Without explicit sub-meshes the whole index list counts as one, unless it is empty.
int Mesh::SubMeshCount() const {
    if (!SubMeshes.empty()) return static_cast<int>(SubMeshes.size());
    return Triangles.empty() ? 0 : 1;
}

// An index out of range takes the nearest sub-mesh, and the range is cut to the indices there are:
// First 6 and Count 9 of 12 indices gives 6 and 6.
engine::SubMesh Mesh::GetSubMesh(int index) const {
    const auto total = static_cast<std::uint32_t>(Triangles.size());
    if (SubMeshes.empty()) return {0, total};
    const engine::SubMesh& sub =
        SubMeshes[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(SubMeshes.size()) - 1))];
    const std::uint32_t first = std::min(sub.First, total);
    return {first, std::min(sub.Count, total - first)};
}

// Level 0, or one beyond the last, gives the full mesh; level n is Lods[n - 1]. Its indices start
// after the full mesh and all finer levels: with 300 full indices and levels of 120 and 60, level
// 2 starts at 420.
engine::SubMesh Mesh::GetSubMesh(int index, int level) const {
    const engine::SubMesh full = GetSubMesh(index);
    if (level <= 0 || static_cast<std::size_t>(level) > Lods.size()) return full;
    std::size_t start = Triangles.size();
    for (int i = 0; i + 1 < level; ++i) start += Lods[static_cast<std::size_t>(i)].Triangles.size();
    const MeshLod& lod = Lods[static_cast<std::size_t>(level - 1)];
    if (lod.SubMeshes.empty()) {
        return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(lod.Triangles.size())};
    }
    // Slots beyond the last sub-mesh draw the last one again, as in the full mesh.
    const engine::SubMesh& sub =
        lod.SubMeshes[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(lod.SubMeshes.size()) - 1))];
    // First counts from the level's own start, hence the added offset. The range is not cut here;
    // CheckLods has dropped levels whose sub-meshes run past their triangles.
    return {static_cast<std::uint32_t>(start + sub.First), sub.Count};
}

// The length of the combined sequence that the offsets from GetSubMesh point into, so an index
// buffer must hold this many, in the same order.
std::size_t Mesh::DrawnIndexCount() const {
    std::size_t count = Triangles.size();
    for (const MeshLod& lod : Lods) count += lod.Triangles.size();
    return count;
}

// Copies member by member, the private ones included, so the bounds need no recalculation. A new
// member must be added here as well. Path is not copied.
std::unique_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_unique<Mesh>();
    copy->Name = Name;
    copy->Vertices = Vertices;
    copy->Normals = Normals;
    copy->UV = UV;
    copy->Triangles = Triangles;
    copy->SubMeshes = SubMeshes;
    copy->Lods = Lods;
    copy->Readable = Readable;
    copy->Binary = Binary;
    copy->_Bounds = _Bounds;
    copy->_Written = _Written;
    return copy;
}

// Returns early only when decoding succeeds. Every failure ends in one log line and emptied
// arrays, so neither earlier data nor a partial decode is left behind.
void Mesh::LoadBinary(const std::string& where) {
    const std::optional<std::filesystem::path> file = Resources::FindFile(Binary);
    std::string error;
    if (!file) {
        error = "file not found in the content folders";
    } else if (const std::optional<std::string> bytes = ContentFile::Read(*file, &error)) {
        if (MeshFile::Decode(*bytes, *this, error)) return;
    } else if (error.empty()) {
        // Covers a failed read that gave no reason of its own.
        error = "file cannot be read";
    }
    Log::Error(where + ": Binary: " + Binary + ": " + error + "; the mesh is empty");
    Vertices.clear();
    Normals.clear();
    UV.clear();
    Triangles.clear();
    SubMeshes.clear();
    Lods.clear();
}

// The order matters: the binary comes first because the checks work on its arrays, triangles are
// settled before the sub-meshes measured against them, and sub-meshes before CheckLods compares
// their number with each level's.
void Mesh::OnLoaded() {
    const std::string where = Path.empty() ? std::string("Mesh") : Path;
    if (!Binary.empty()) LoadBinary(where);
    if (Triangles.size() % 3 != 0) {
        Log::Error(where + ": Triangles: " + std::to_string(Triangles.size()) +
                   " indices is not a whole number of triangles; the incomplete one is dropped");
        Triangles.resize(Triangles.size() - Triangles.size() % 3);
    }
    // Keep only the triangles whose three corners exist.
    std::size_t kept = 0;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i + 2 < Triangles.size(); i += 3) {
        if (Triangles[i] >= Vertices.size() || Triangles[i + 1] >= Vertices.size() ||
            Triangles[i + 2] >= Vertices.size()) {
            ++dropped;
            continue;
        }
        // Packs the list in place. kept is never ahead of i, so no index is overwritten before it
        // has been read.
        for (std::size_t k = 0; k < 3; ++k) Triangles[kept++] = Triangles[i + k];
    }
    Triangles.resize(kept);
    if (dropped > 0) {
        Log::Error(where + ": Triangles: " + std::to_string(dropped) + " triangle(s) name vertices beyond the " +
                   std::to_string(Vertices.size()) + " there are; they are dropped");
    }
    // Having no normals at all is allowed; only a count that differs from the vertices is an
    // error.
    if (!Normals.empty() && Normals.size() != Vertices.size()) {
        Log::Error(where + ": Normals: " + std::to_string(Normals.size()) + " normals for " +
                   std::to_string(Vertices.size()) + " vertices; the normals are cleared");
        Normals.clear();
    }
    if (!UV.empty() && UV.size() != Vertices.size()) {
        Log::Error(where + ": UV: " + std::to_string(UV.size()) + " texture coordinates for " +
                   std::to_string(Vertices.size()) + " vertices; they are cleared");
        UV.clear();
    }
    const auto total = static_cast<std::uint32_t>(Triangles.size());
    const std::size_t subMeshes = SubMeshes.size();
    // Comparing Count with total - First avoids unsigned overflow: First 6 plus Count 4294967295
    // would wrap to 5 and pass for 12 indices. The subtraction itself cannot wrap, as First >
    // total is tested before it. If every sub-mesh goes, the whole list is drawn as one.
    std::erase_if(SubMeshes, [total](const engine::SubMesh& sub) {
        return sub.First % 3 != 0 || sub.Count % 3 != 0 || sub.First > total || sub.Count > total - sub.First;
    });
    if (SubMeshes.size() != subMeshes) {
        Log::Error(where + ": SubMeshes: " + std::to_string(subMeshes - SubMeshes.size()) +
                   " sub-mesh(es) are not whole triangles inside the " + std::to_string(total) +
                   " indices; they are dropped");
    }
    CheckLods(where);
    RecalculateBounds();
}

void Mesh::CheckLods(const std::string& where) {
    // A level that names a missing vertex or runs a sub-mesh past its own triangles would draw
    // garbage: the levels from it on are dropped, since later ones rely on its error.
    for (std::size_t i = 0; i < Lods.size(); ++i) {
        const MeshLod& lod = Lods[i];
        std::string what;
        if (lod.Triangles.size() % 3 != 0) what = "is not whole triangles";
        for (std::uint32_t index : lod.Triangles) {
            if (index >= Vertices.size() && what.empty()) what = "names vertex " + std::to_string(index) + " of " +
                                                                 std::to_string(Vertices.size());
        }
        // Equal counts let the same sub-mesh index pick the matching part at every level.
        if (lod.SubMeshes.size() != SubMeshes.size() && what.empty()) {
            what = "has " + std::to_string(lod.SubMeshes.size()) + " sub-meshes where the mesh has " +
                   std::to_string(SubMeshes.size());
        }
        const auto total = static_cast<std::uint32_t>(lod.Triangles.size());
        for (const engine::SubMesh& sub : lod.SubMeshes) {
            if ((sub.First % 3 != 0 || sub.Count % 3 != 0 || sub.First > total || sub.Count > total - sub.First) &&
                what.empty()) {
                what = "has a sub-mesh outside its " + std::to_string(total) + " indices";
            }
        }
        // Errors may stay equal but not fall from level to level, because LevelOfDetail::Pick
        // stops at the first level that is too coarse.
        if (!std::isfinite(lod.Error) || lod.Error < 0 || (i > 0 && lod.Error < Lods[i - 1].Error)) {
            if (what.empty()) what = "has an error below the level before it or not a finite one";
        }
        // what holds the first problem found in the level, so one line is logged. If the second of
        // four levels is bad, it and the 2 after it go and one stays.
        if (!what.empty()) {
            Log::Error(where + ": Lods/" + std::to_string(i) + ": the level " + what + "; it and the " +
                       std::to_string(Lods.size() - i - 1) + " after it are dropped");
            Lods.resize(i);
            // The resize has destroyed the level that lod refers to, so the loop must not go on.
            return;
        }
    }
}

} // namespace engine
