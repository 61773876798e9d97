/*
 * Turns a list of moved vertices into a partial mesh update. Marks gathered since the last pass
 * decide the route through Apply(): a local one that copies the moved positions, queues the
 * corners of their triangles and redoes just those normals, or a full recompute. Both routes end
 * in Clear(), so the next patch starts with no marks. Bind() has to come first, since marks are
 * sized from the topology.
 */
#include "engine/render/MeshPatch.h"

#include <utility>

#include "engine/render/Mesh.h"

namespace engine {

void MeshPatch::Bind(std::shared_ptr<const MeshTopology> topology) {
    _Topology = std::move(topology);
    // With a null topology there are no marks, so MarkMoved() ignores every index and only
    // MarkAllMoved() can still trigger an Apply().
    _Marks.assign(_Topology ? _Topology->VertexCount() : 0, 0);
    _Moved.clear();
    _Queued.clear();
}

bool MeshPatch::OnBoundary(const Mesh& mesh) const {
    const Bounds& bounds = mesh.Bounds();
    for (const std::uint32_t vertex : _Moved) {
        const Vector3& old = mesh.Vertices[vertex];
        // Exact comparison is enough: the bounds are taken from these same floats, so a vertex
        // holding a face equals it in that coordinate.
        if (glm::any(glm::equal(old, bounds.Min)) || glm::any(glm::equal(old, bounds.Max))) return true;
    }
    return false;
}

void MeshPatch::QueueNeighbours(const Mesh& mesh) {
    for (const std::uint32_t vertex : _Moved) {
        for (const std::uint32_t* t = _Topology->TrianglesBegin(vertex); t != _Topology->TrianglesEnd(vertex); ++t) {
            const std::size_t first = static_cast<std::size_t>(*t) * 3;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint32_t corner = mesh.Triangles[first + k];
                // The bit keeps a corner shared by several triangles from being queued, and its
                // normal summed, more than once.
                if ((_Marks[corner] & Queued) != 0) continue;
                _Marks[corner] |= Queued;
                _Queued.push_back(corner);
            }
        }
    }
}

void MeshPatch::RedoQueuedNormals(Mesh& mesh) const {
    const std::vector<Vector3>& vertices = mesh.Vertices;
    for (const std::uint32_t vertex : _Queued) {
        Vector3 sum(0.f);
        for (const std::uint32_t* t = _Topology->TrianglesBegin(vertex); t != _Topology->TrianglesEnd(vertex); ++t) {
            const std::size_t first = static_cast<std::size_t>(*t) * 3;
            // The cross products stay unnormalised, so larger triangles weigh more in the sum.
            const Vector3& a = vertices[mesh.Triangles[first]];
            // The face exactly as RecalculateNormals forms it.
            sum += glm::cross(vertices[mesh.Triangles[first + 1]] - a, vertices[mesh.Triangles[first + 2]] - a);
        }
        const float length = glm::length(sum);
        // Without triangles of any area the sum has no direction; straight up avoids dividing by
        // zero.
        mesh.Normals[vertex] = length > 1e-20f ? sum / length : Vector3(0, 1, 0);
    }
}

void MeshPatch::Apply(Mesh& mesh, const std::vector<Vector3>& positions, bool normals) {
    if (!AnyMoved()) return;
    const bool fits = _Topology && _Topology->Fits(mesh) && positions.size() == mesh.Vertices.size() &&
                      (!normals || mesh.Normals.size() == mesh.Vertices.size());
    // A local pass costs about twice the full one per vertex it redoes, and redoes a ring
    // beyond the moved vertices: past a quarter of the mesh the full pass is cheaper.
    if (_All || !fits || _Moved.size() * 4 > _Marks.size()) {
        // Of 1,000 vertices, 250 moved ones still go the local way (250 * 4 is not above 1,000),
        // while 251 come here.
        mesh.Vertices = positions;
        if (normals) mesh.RecalculateNormals();
        mesh.RecalculateBounds();
        Clear();
        return;
    }
    // The bounds may only grow unless a vertex that held one of their faces moved.
    const bool shrinkable = OnBoundary(mesh);
    engine::Bounds bounds = mesh.Bounds();
    // All positions are written before any normal is redone, because one face may have several
    // moved corners. OnBoundary() had to run earlier, while the mesh still held the old positions.
    for (const std::uint32_t vertex : _Moved) {
        mesh.Vertices[vertex] = positions[vertex];
        bounds.Encapsulate(positions[vertex]);
    }
    if (normals) {
        QueueNeighbours(mesh);
        RedoQueuedNormals(mesh);
    }
    if (shrinkable) mesh.RecalculateBounds();
    else mesh._Bounds = bounds;
    Clear();
}

void MeshPatch::Clear() {
    // Walking the two lists resets every mark that was set, at the cost of the patch rather than
    // of the mesh.
    for (const std::uint32_t vertex : _Moved) _Marks[vertex] = 0;
    for (const std::uint32_t vertex : _Queued) _Marks[vertex] = 0;
    _Moved.clear();
    _Queued.clear();
    _All = false;
}

} // namespace engine
