#include "tools/meshgen/DashboardTop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tools {

using engine::Vector3;

std::unique_ptr<engine::Mesh> DashboardTop::Build(const engine::Mesh& windscreen, const Vector3& windscreenAt,
                                                  float rearY, float rearZ, const Vector3& origin) {
    // The glass's lower edge: across the car, where each upright slice through the glass
    // reaches furthest forward (the glass leans back, so its lower edge is its front).
    float halfWidth = 0.f;
    for (const Vector3& v : windscreen.Vertices) halfWidth = std::max(halfWidth, std::fabs(v.x + windscreenAt.x));
    constexpr int Columns = 40;
    std::vector<Vector3> edge;
    for (int column = 0; column <= Columns; ++column) {
        const float x = (halfWidth - 0.005f) * (2.f * static_cast<float>(column) / Columns - 1.f);
        bool found = false;
        Vector3 front(0.f);
        const auto& t = windscreen.Triangles;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                const Vector3 p = windscreen.Vertices[t[i + k]] + windscreenAt;
                const Vector3 q = windscreen.Vertices[t[i + (k + 1) % 3]] + windscreenAt;
                if ((p.x - x) * (q.x - x) > 0.f || p.x == q.x) continue;
                const Vector3 cut = p + (q - p) * ((x - p.x) / (q.x - p.x));
                if (!found || cut.z > front.z) front = cut;
                found = true;
            }
        }
        if (found) edge.push_back(front);
    }
    if (edge.empty()) return std::make_unique<engine::Mesh>();
    // Past the glass's corners the top runs on under the pillars' feet, so the corner
    // between the pillar and the panel is closed as well.
    constexpr float PastCorner = 0.07f; // m across
    edge.insert(edge.begin(), edge.front() + Vector3(-PastCorner, -0.01f, -0.01f));
    edge.push_back(edge.back() + Vector3(PastCorner, -0.01f, -0.01f));
    auto mesh = std::make_unique<engine::Mesh>();
    // Each column: the rear point across the panel, the front point just under the glass's
    // edge and a little past it, tucked below the body's cowl.
    for (const Vector3& p : edge) {
        mesh->Vertices.push_back(Vector3(p.x, rearY, rearZ) - origin);
        mesh->Vertices.push_back(Vector3(p.x, p.y - 0.006f, p.z + 0.01f) - origin);
    }
    // Each triangle turned to face up, the way ModelBuilder turns its triangles outwards.
    const auto add = [&mesh](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = mesh->Vertices;
        const Vector3 normal = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (normal.y >= 0.f) mesh->Triangles.insert(mesh->Triangles.end(), {a, b, c});
        else mesh->Triangles.insert(mesh->Triangles.end(), {a, c, b});
    };
    for (std::uint32_t i = 0; i + 1 < edge.size(); ++i) {
        const std::uint32_t a = 2 * i;
        add(a, a + 1, a + 3);
        add(a, a + 3, a + 2);
    }
    mesh->SubMeshes.push_back({0, static_cast<std::uint32_t>(mesh->Triangles.size())});
    mesh->RecalculateNormals();
    for (const Vector3& v : mesh->Vertices) mesh->UV.emplace_back(v.x, v.z);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace tools
