#include "engine/render/Mesh.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void Mesh::RecalculateBounds() {
    _Bounds = engine::Bounds{};
    for (const Vector3& vertex : Vertices) _Bounds.Encapsulate(vertex);
}

std::unique_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_unique<Mesh>();
    copy->Name = Name;
    copy->Vertices = Vertices;
    copy->Normals = Normals;
    copy->Triangles = Triangles;
    copy->Readable = Readable;
    copy->_Bounds = _Bounds;
    return copy;
}

void Mesh::OnLoaded() {
    const std::string where = Path.empty() ? std::string("Mesh") : Path;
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
        for (std::size_t k = 0; k < 3; ++k) Triangles[kept++] = Triangles[i + k];
    }
    Triangles.resize(kept);
    if (dropped > 0) {
        Log::Error(where + ": Triangles: " + std::to_string(dropped) + " triangle(s) name vertices beyond the " +
                   std::to_string(Vertices.size()) + " there are; they are dropped");
    }
    if (!Normals.empty() && Normals.size() != Vertices.size()) {
        Log::Error(where + ": Normals: " + std::to_string(Normals.size()) + " normals for " +
                   std::to_string(Vertices.size()) + " vertices; the normals are cleared");
        Normals.clear();
    }
    RecalculateBounds();
}

} // namespace engine
