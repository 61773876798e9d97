#pragma once
// CPU-side triangle mesh: the vertex data the game reads and deforms. A renderer or collider
// that uploaded or fitted the mesh compares Version() with the one it saw to know when to
// redo that work, so whoever writes the arrays calls MarkChanged() afterwards.
//
// JSON: {"type": "Mesh", "Vertices": [[x, y, z], ...], "Normals": [...], "Triangles": [0, 1, 2, ...]}
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/Asset.h"
#include "engine/render/Bounds.h"

namespace engine {

class Mesh : public Asset {
public:
    std::vector<Vector3> Vertices;          // local space (m)
    std::vector<Vector3> Normals;           // one per vertex, or empty
    std::vector<std::uint32_t> Triangles;   // three vertex indices per triangle
    // Whether game code may read and write the arrays (deformation, centre points). A mesh
    // marked unreadable still holds its data; the flag states the designer's intent.
    bool Readable = true;

    // Box around the vertices as of the last RecalculateBounds(); empty for no vertices.
    const engine::Bounds& Bounds() const { return _Bounds; }
    void RecalculateBounds();

    // Counts changes of the vertex data; starts at 0.
    std::uint64_t Version() const { return _Version; }
    // Announces that the arrays were written.
    void MarkChanged() { ++_Version; }

    // A new mesh with the same data and bounds, owned by the caller and not by Resources.
    std::unique_ptr<Mesh> Clone() const;

    // Recomputes the bounds and reports triangles that name missing vertices (they are
    // dropped) and normals that do not match the vertices (they are cleared).
    void OnLoaded() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("Vertices", &Mesh::Vertices);
        type.Field("Normals", &Mesh::Normals);
        type.Field("Triangles", &Mesh::Triangles);
        type.Field("Readable", &Mesh::Readable);
    }

private:
    engine::Bounds _Bounds;
    std::uint64_t _Version = 0;
};

} // namespace engine
