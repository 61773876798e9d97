/*
 * Builds a vertex-to-triangles index in two passes over the triangles: one counts, one fills. Both
 * skip the same invalid triangles, so the counts match the entries written.
 */
#include "engine/render/MeshTopology.h"

#include "engine/render/Mesh.h"

namespace engine {

namespace {

bool ValidTriangle(const Mesh& mesh, std::size_t first) {
    const std::size_t vertices = mesh.Vertices.size();
    return mesh.Triangles[first] < vertices && mesh.Triangles[first + 1] < vertices && mesh.Triangles[first + 2] < vertices;
}

} // namespace

MeshTopology::MeshTopology(const Mesh& mesh) : _TriangleIndices(mesh.Triangles.size()) {
    const std::size_t vertices = mesh.Vertices.size();
    const std::size_t triangles = _TriangleIndices / 3;
    // A counting sort by vertex: walking the triangles in order keeps each vertex's list ascending.
    _FirstOfVertex.assign(vertices + 1, 0);
    // Counts go one slot late so that the running sum turns them into starts. Triangles (0,1,2)
    // and (0,2,3) give counts 2, 1, 2, 1 and starts 0, 2, 3, 5, 6.
    for (std::size_t t = 0; t < triangles; ++t) {
        if (!ValidTriangle(mesh, t * 3)) continue;
        for (std::size_t k = 0; k < 3; ++k) ++_FirstOfVertex[mesh.Triangles[t * 3 + k] + 1];
    }
    for (std::size_t v = 0; v < vertices; ++v) _FirstOfVertex[v + 1] += _FirstOfVertex[v];
    _TrianglesOfVertex.assign(_FirstOfVertex[vertices], 0);
    std::vector<std::uint32_t> next(_FirstOfVertex.begin(), _FirstOfVertex.end() - 1);
    for (std::size_t t = 0; t < triangles; ++t) {
        if (!ValidTriangle(mesh, t * 3)) continue;
        for (std::size_t k = 0; k < 3; ++k) {
            _TrianglesOfVertex[next[mesh.Triangles[t * 3 + k]]++] = static_cast<std::uint32_t>(t);
        }
    }
}

bool MeshTopology::Fits(const Mesh& mesh) const {
    // Only sizes are compared, so rewriting Triangles at the same length calls for a new topology.
    return mesh.Vertices.size() == VertexCount() && mesh.Triangles.size() == _TriangleIndices;
}

} // namespace engine
