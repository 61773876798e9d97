#pragma once
// Which triangles each vertex of a mesh is a corner of, indexed once: what local updates of a
// deformed mesh read to find the triangles a moved vertex changes. Immutable once built, so
// meshes of the same shape can share one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Mesh;

class MeshTopology {
public:
    // Indexes `mesh`'s Triangles as they are now; triangles naming a missing vertex are left
    // out, as RecalculateNormals leaves them out.
    explicit MeshTopology(const Mesh& mesh);

    std::size_t VertexCount() const { return _FirstOfVertex.size() - 1; }
    std::size_t TriangleIndexCount() const { return _TriangleIndices; }
    // The triangles (index of the first of its three Triangles entries, divided by 3) that
    // `vertex` is a corner of, ascending, one entry per corner it is.
    const std::uint32_t* TrianglesBegin(std::uint32_t vertex) const { return _TrianglesOfVertex.data() + _FirstOfVertex[vertex]; }
    const std::uint32_t* TrianglesEnd(std::uint32_t vertex) const { return _TrianglesOfVertex.data() + _FirstOfVertex[vertex + 1]; }
    // True when `mesh` has the vertex and triangle counts this was built for.
    bool Fits(const Mesh& mesh) const;

private:
    std::size_t _TriangleIndices = 0;
    std::vector<std::uint32_t> _FirstOfVertex; // into _TrianglesOfVertex; one more than the vertices
    std::vector<std::uint32_t> _TrianglesOfVertex;
};

} // namespace engine
