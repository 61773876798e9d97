#pragma once
// Carries the moves of some of a mesh's vertices into the mesh at the cost of the part that
// moved: their new positions, the smooth normals of every vertex on a triangle they are a
// corner of (no other normal changes), and the bounds. Each of those normals sums the faces of
// its triangles in ascending triangle order, the sums Mesh::RecalculateNormals() makes in the
// same order, so the mesh ends as a full recompute would leave it.
//
// Bind() takes the mesh's topology (shareable between meshes of one shape) and sizes the
// marks; marking and applying allocate nothing once the lists have grown to the largest patch.
// The mesh's bounds are taken to be those of its vertices (as RecalculateBounds() leaves them).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshTopology.h"

namespace engine {

class Mesh;

class MeshPatch {
public:
    void Bind(std::shared_ptr<const MeshTopology> topology);
    // Records that vertex `vertex` moved since the last Apply(); marking one twice is harmless.
    void MarkMoved(std::uint32_t vertex) {
        if (vertex >= _Marks.size() || (_Marks[vertex] & Moved) != 0) return;
        _Marks[vertex] |= Moved;
        _Moved.push_back(vertex);
    }
    // Records that the mesh's arrays were rewritten as a whole (a blend of every vertex): the
    // next Apply() recomputes everything.
    void MarkAllMoved() { _All = true; }
    bool AnyMoved() const { return _All || !_Moved.empty(); }
    // Writes `positions` of the moved vertices into `mesh.Vertices`, redoes the normals near
    // them (when `normals`) and the bounds, and clears the marks; does not call MarkChanged().
    // A mesh that does not fit the topology, or has no normal per vertex, takes all the
    // positions and full recomputes instead; so does a patch of over a quarter of the mesh, which costs
    // less done in full.
    void Apply(Mesh& mesh, const std::vector<Vector3>& positions, bool normals);
    // Forgets the marks.
    void Clear();

private:
    static constexpr std::uint8_t Moved = 1;
    static constexpr std::uint8_t Queued = 2; // its normal is to be redone

    // Whether the old position of a moved vertex lay on the old bounds, which may then shrink.
    bool OnBoundary(const Mesh& mesh) const;
    void QueueNeighbours(const Mesh& mesh);
    void RedoQueuedNormals(Mesh& mesh) const;

    std::shared_ptr<const MeshTopology> _Topology;
    bool _All = false;
    std::vector<std::uint8_t> _Marks;  // per vertex
    std::vector<std::uint32_t> _Moved; // marked vertices, in marking order
    std::vector<std::uint32_t> _Queued; // vertices whose normal is redone
};

} // namespace engine
