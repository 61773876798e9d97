/*
 * Lets panels whose meshes hash alike share one topology and vertex grid. A static table maps each
 * hash to a weak pointer, so the callers' shared pointers own the shapes and a shape is built only
 * when no living one is found.
 */
#include "game/damage/PanelShape.h"

#include <cstring>
#include <iterator>
#include <unordered_map>

namespace game {

namespace {

// FNV-1a over 64-bit words: quick enough to run for every panel of every car spawned.
std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t bytes) {
    const auto* bytesIn = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytesIn + i, 8);
        hash = (hash ^ word) * 1099511628211ull;
    }
    // The remainder goes in byte by byte: 12 bytes make one word and four single bytes.
    for (; i < bytes; ++i) hash = (hash ^ bytesIn[i]) * 1099511628211ull;
    return hash;
}

} // namespace

PanelShape::PanelShape(const engine::Mesh& mesh)
    : Topology(std::make_shared<engine::MeshTopology>(mesh)), Grid(mesh.Vertices) {}

std::uint64_t PanelShape::Fingerprint(const engine::Mesh& mesh) {
    std::uint64_t hash = 14695981039346656037ull;
    // Hashing the counts first makes the border between vertex and triangle data part of the key.
    const std::uint64_t counts[2] = {mesh.Vertices.size(), mesh.Triangles.size()};
    hash = Mix(hash, counts, sizeof(counts));
    hash = Mix(hash, mesh.Vertices.data(), mesh.Vertices.size() * sizeof(engine::Vector3));
    return Mix(hash, mesh.Triangles.data(), mesh.Triangles.size() * sizeof(std::uint32_t));
}

std::shared_ptr<const PanelShape> PanelShape::Of(const engine::Mesh& mesh) {
    static std::unordered_map<std::uint64_t, std::weak_ptr<const PanelShape>> shapes;
    const std::uint64_t key = Fingerprint(mesh);
    // The subscript adds an empty entry for a new key; the sweep below spares it, as it is filled
    // right after.
    if (auto known = shapes[key].lock()) return known;
    // Forget the shapes no panel holds any more before adding one.
    for (auto it = shapes.begin(); it != shapes.end();) it = it->second.expired() && it->first != key ? shapes.erase(it) : std::next(it);
    auto shape = std::make_shared<const PanelShape>(mesh);
    shapes[key] = shape;
    return shape;
}

} // namespace game
