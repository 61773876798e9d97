#include "engine/render/Mesh.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"
#include "engine/data/Resources.h"
#include "engine/render/MeshFile.h"

namespace engine {

void Mesh::RecalculateBounds() {
    _Bounds = engine::Bounds{};
    for (const Vector3& vertex : Vertices) _Bounds.Encapsulate(vertex);
}

void Mesh::RecalculateNormals() {
    Normals.assign(Vertices.size(), Vector3(0.f));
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
        normal = length > 1e-20f ? normal / length : Vector3(0, 1, 0);
    }
}

int Mesh::SubMeshCount() const {
    if (!SubMeshes.empty()) return static_cast<int>(SubMeshes.size());
    return Triangles.empty() ? 0 : 1;
}

engine::SubMesh Mesh::GetSubMesh(int index) const {
    const auto total = static_cast<std::uint32_t>(Triangles.size());
    if (SubMeshes.empty()) return {0, total};
    const engine::SubMesh& sub =
        SubMeshes[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(SubMeshes.size()) - 1))];
    const std::uint32_t first = std::min(sub.First, total);
    return {first, std::min(sub.Count, total - first)};
}

std::unique_ptr<Mesh> Mesh::Clone() const {
    auto copy = std::make_unique<Mesh>();
    copy->Name = Name;
    copy->Vertices = Vertices;
    copy->Normals = Normals;
    copy->UV = UV;
    copy->Triangles = Triangles;
    copy->SubMeshes = SubMeshes;
    copy->Readable = Readable;
    copy->Binary = Binary;
    copy->_Bounds = _Bounds;
    return copy;
}

void Mesh::LoadBinary(const std::string& where) {
    const std::optional<std::filesystem::path> file = Resources::FindFile(Binary);
    std::string error;
    if (!file) {
        error = "file not found in the content folders";
    } else if (const std::optional<std::string> bytes = ContentFile::Read(*file, &error)) {
        if (MeshFile::Decode(*bytes, *this, error)) return;
    } else if (error.empty()) {
        error = "file cannot be read";
    }
    Log::Error(where + ": Binary: " + Binary + ": " + error + "; the mesh is empty");
    Vertices.clear();
    Normals.clear();
    UV.clear();
    Triangles.clear();
    SubMeshes.clear();
}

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
    if (!UV.empty() && UV.size() != Vertices.size()) {
        Log::Error(where + ": UV: " + std::to_string(UV.size()) + " texture coordinates for " +
                   std::to_string(Vertices.size()) + " vertices; they are cleared");
        UV.clear();
    }
    const auto total = static_cast<std::uint32_t>(Triangles.size());
    const std::size_t subMeshes = SubMeshes.size();
    std::erase_if(SubMeshes, [total](const engine::SubMesh& sub) {
        return sub.First % 3 != 0 || sub.Count % 3 != 0 || sub.First > total || sub.Count > total - sub.First;
    });
    if (SubMeshes.size() != subMeshes) {
        Log::Error(where + ": SubMeshes: " + std::to_string(subMeshes - SubMeshes.size()) +
                   " sub-mesh(es) are not whole triangles inside the " + std::to_string(total) +
                   " indices; they are dropped");
    }
    RecalculateBounds();
}

} // namespace engine
