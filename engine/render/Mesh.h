#pragma once
// CPU-side triangle mesh: the vertex data the game reads and deforms. A renderer or collider
// that uploaded or fitted the mesh compares Version() with the one it saw to know when to
// redo that work, so whoever writes the arrays calls MarkChanged() afterwards.
//
// Winding: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to, which is
// clockwise as seen from that side in this left-handed world.
//
// JSON: {"type": "Mesh", "Vertices": [[x, y, z], ...], "Normals": [...], "UV": [[u, v], ...],
//        "Triangles": [0, 1, 2, ...], "SubMeshes": [{"First": 0, "Count": 36}, ...],
//        "Lods": [{"Error": 0.01, "Triangles": [...], "SubMeshes": [...]}, ...]}
// or, for imported models, {"type": "Mesh", "Binary": "meshes/Sedan/Body.mesh"}: the arrays
// come from that binary file (MeshFile.h), read through ContentFile like all content.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Asset.h"
#include "engine/render/Bounds.h"
#include "engine/render/MeshLod.h"
#include "engine/render/SubMesh.h"

namespace engine {

class Mesh : public Asset {
public:
    std::vector<Vector3> Vertices;        // local space (m)
    std::vector<Vector3> Normals;         // one per vertex, or empty
    std::vector<Vector2> UV;              // one per vertex, or empty (texture coordinates 0..1)
    std::vector<std::uint32_t> Triangles; // three vertex indices per triangle
    // Material slot i draws SubMeshes[i]; empty means one sub-mesh over all Triangles. Slots
    // beyond the last sub-mesh draw the last one again.
    std::vector<engine::SubMesh> SubMeshes;
    // Coarser and coarser stand-ins over the same vertices (MeshLod.h), with growing errors;
    // empty: the mesh is always drawn whole. Drawn only while LevelsApply().
    std::vector<MeshLod> Lods;
    // Whether game code may read and write the arrays (deformation, centre points). A mesh
    // marked unreadable still holds its data; the flag states the designer's intent.
    bool Readable = true;
    // Content folder file (exact name) holding the arrays in the binary format; empty for a
    // mesh written out in JSON. A bad file gives one error line and leaves the mesh empty.
    std::string Binary;

    // Box around the vertices as of the last RecalculateBounds(); empty for no vertices.
    const engine::Bounds& Bounds() const { return _Bounds; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the normalised sum of the area-weighted face normals
    // of its triangles (vertices on no triangle get +Y). Does not call MarkChanged().
    void RecalculateNormals();

    // Sub-mesh count as the renderer sees it: at least 1 while there are triangles.
    int SubMeshCount() const;
    // The index range of sub-mesh `index` (clamped to the last one), kept inside Triangles.
    engine::SubMesh GetSubMesh(int index) const;
    // The same for level `level` (0: the full mesh, i: Lods[i - 1]) as a range of the drawn
    // index list: Triangles, then each level's Triangles in turn (what a back end uploads).
    // A level without a sub-mesh for the slot, or beyond the last level, gives the full range.
    engine::SubMesh GetSubMesh(int index, int level) const;
    // Indices in the drawn index list: Triangles and every level's.
    std::size_t DrawnIndexCount() const;

    // Counts changes of the vertex data; starts at 0.
    std::uint64_t Version() const { return _Version; }
    // Announces that the arrays were written.
    void MarkChanged() {
        ++_Version;
        _Written = true;
    }
    // Whether a renderer may draw the levels: the mesh has some and its arrays were never
    // written since (MarkChanged). A dented panel is drawn whole from its first dent on: a
    // level keeps few vertices where a panel is flat, so it could lose a dent altogether.
    bool LevelsApply() const { return !Lods.empty() && !_Written; }

    // A new mesh with the same data and bounds, owned by the caller and not by Resources.
    std::unique_ptr<Mesh> Clone() const;

    // Recomputes the bounds and reports triangles that name missing vertices (they are
    // dropped), normals or texture coordinates that do not match the vertices (they are
    // cleared) and sub-meshes outside the triangles (they are dropped).
    void OnLoaded() override;

    template <class Builder>
    static void Reflect(Builder& type) {
        type.Field("Vertices", &Mesh::Vertices);
        type.Field("Normals", &Mesh::Normals);
        type.Field("UV", &Mesh::UV);
        type.Field("Triangles", &Mesh::Triangles);
        type.Field("SubMeshes", &Mesh::SubMeshes);
        type.Field("Lods", &Mesh::Lods);
        type.Field("Readable", &Mesh::Readable);
        type.Field("Binary", &Mesh::Binary);
    }

private:
    friend class MeshPatch; // grows the bounds by the vertices it moved instead of walking them all

    // Drops, with one error line, a level that is not sound and every level after it.
    void CheckLods(const std::string& where);
    // Replaces the arrays with the Binary file's, or empties them with one error line.
    void LoadBinary(const std::string& where);

    engine::Bounds _Bounds;
    std::uint64_t _Version = 0;
    bool _Written = false; // MarkChanged was called (on this mesh or the one it was cloned from)
};

} // namespace engine
