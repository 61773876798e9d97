#include "game/game/RoadsideRow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/data/LoadCheck.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace game {

namespace {

const char* KindName(RoadsideKind kind) {
    switch (kind) {
    case RoadsideKind::Kerb: return "Kerbs";
    case RoadsideKind::Post: return "Posts";
    case RoadsideKind::Tree: return "Trees";
    }
    return "Props";
}

// Triangles of one material, every triangle with vertices of its own so that the normals
// stay flat (a faceted low-poly look, and no smoothing across a box's edges). Vertices are in
// the area's frame: x across the row, y up, z along it. A triangle (p, q, r) faces the side
// that (q - p) x (r - p) points to.
struct Batch {
    engine::Mesh& Mesh;
    std::vector<std::uint32_t> Triangles;

    void Triangle(const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& r) {
        const auto base = static_cast<std::uint32_t>(Mesh.Vertices.size());
        Mesh.Vertices.insert(Mesh.Vertices.end(), {p, q, r});
        Mesh.UV.insert(Mesh.UV.end(), {{0.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}});
        Triangles.insert(Triangles.end(), {base, base + 1, base + 2});
    }
    // Four corners, p and q along one edge, r across from p and t from q.
    void Quad(const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& r, const engine::Vector3& t) {
        Triangle(p, q, r);
        Triangle(r, q, t);
    }
    // A box from `low` to `high` without a bottom face.
    void Box(const engine::Vector3& low, const engine::Vector3& high) {
        const auto v = [&](int x, int y, int z) {
            return engine::Vector3(x ? high.x : low.x, y ? high.y : low.y, z ? high.z : low.z);
        };
        Quad(v(0, 1, 0), v(0, 1, 1), v(1, 1, 0), v(1, 1, 1)); // top
        Quad(v(0, 0, 0), v(0, 1, 0), v(1, 0, 0), v(1, 1, 0)); // start
        Quad(v(1, 0, 1), v(1, 1, 1), v(0, 0, 1), v(0, 1, 1)); // end
        Quad(v(0, 0, 1), v(0, 1, 1), v(0, 0, 0), v(0, 1, 0)); // one side
        Quad(v(1, 0, 0), v(1, 1, 0), v(1, 0, 1), v(1, 1, 1)); // the other
    }
    // A prism of `sides` around the vertical through `base`, from base.y to base.y + height.
    void Prism(const engine::Vector3& base, float radius, float height, int sides) {
        for (int i = 0; i < sides; ++i) {
            const engine::Vector3 a = base + Around(i, sides, radius), b = base + Around(i + 1, sides, radius);
            const engine::Vector3 up(0.f, height, 0.f);
            Quad(a, a + up, b, b + up);
        }
    }
    // A cone of `sides` standing on a disc at `base`, with its underside closed.
    void Cone(const engine::Vector3& base, float radius, float height, int sides, float twist) {
        const engine::Vector3 apex = base + engine::Vector3(0.f, height, 0.f);
        for (int i = 0; i < sides; ++i) {
            const engine::Vector3 a = base + Around(i, sides, radius, twist), b = base + Around(i + 1, sides, radius, twist);
            Triangle(a, apex, b);
            Triangle(base, a, b);
        }
    }
    static engine::Vector3 Around(int i, int sides, float radius, float twist = 0.f) {
        const float angle = twist + 2.f * engine::math::Pi * static_cast<float>(i) / static_cast<float>(sides);
        return engine::Vector3(std::cos(angle) * radius, 0.f, std::sin(angle) * radius);
    }
};

} // namespace

void RoadsideRow::CheckLoaded(engine::LoadCheck& check) {
    check.Positive("Spacing", Spacing, 10.f);
    check.Positive("AreaLength", AreaLength, 60.f);
    check.NonNegative("Jitter", Jitter, 0.f);
    if (check.Refuse(!(SizeJitter >= 0.f && SizeJitter <= 0.9f), "SizeJitter", "must be 0 to 0.9; using 0")) SizeJitter = 0.f;
    if (check.Refuse(!(Size.x > 0.f && Size.y > 0.f), "Size", "must be above 0 both ways; using (0.12, 1)")) {
        Size = engine::Vector2(0.12f, 1.f);
    }
}

void RoadsideRow::OnCreate() {
    if (!Material) return;
    engine::Vector3 along = To - From;
    along.y = 0.f;
    const float length = glm::length(along);
    if (!(length > 0.01f)) return;
    along /= length;
    const float spacing = std::max(Spacing, 0.1f), areaLength = std::max(AreaLength, spacing);
    const int areas = std::max(1, static_cast<int>(std::ceil(length / areaLength - 1e-4f)));
    // The areas' frame: z along the row, x across it to the right, y up.
    const engine::Quaternion facing = glm::angleAxis(std::atan2(along.x, along.z), engine::Vector3(0.f, 1.f, 0.f));
    const float rise = (To.y - From.y) / length;
    std::minstd_rand random(static_cast<std::uint32_t>(Seed) * 2654435761u + 1u);
    const auto uniform = [&random](float half) {
        return half * (2.f * static_cast<float>(random() - random.min()) / static_cast<float>(random.max() - random.min()) - 1.f);
    };

    for (int area = 0; area < areas; ++area) {
        const float from = areaLength * static_cast<float>(area), to = std::min(length, from + areaLength);
        auto mesh = std::make_unique<engine::Mesh>();
        Batch first{*mesh, {}}, second{*mesh, {}};
        engine::SceneObject& object = GetObject().GetScene().CreateObject(
            std::string(KindName(Kind)) + " " + std::to_string(area), &GetTransform());
        object.GetTransform().SetLocalPositionAndRotation(From + along * from + engine::Vector3(0.f, rise * from, 0.f), facing);
        const auto height = [&](float z) { return rise * z; }; // of the row at z m into the area
        const float end = to - from;
        if (Kind == RoadsideKind::Kerb) {
            // Blocks end to end, alternating by their place along the whole row.
            for (float z = 0.f; z < end - 1e-3f; z += spacing) {
                const int block = static_cast<int>(std::lround((from + z) / spacing));
                const float z1 = std::min(z + spacing, end);
                (block % 2 != 0 && AltMaterial ? second : first)
                    .Box({-Size.x * 0.5f, height(z), z}, {Size.x * 0.5f, height(z) + Size.y, z1});
                ++_Props;
            }
        } else {
            for (float z = std::ceil(from / spacing) * spacing - from; z <= end + 1e-3f; z += spacing) {
                if (area + 1 < areas && z > end - 1e-3f) break; // the next area starts with it
                if (Kind == RoadsideKind::Post) {
                    const float half = Size.x * 0.5f;
                    first.Box({-half, height(z), z - half}, {half, height(z) + Size.y, z + half});
                    if (Colliders) {
                        auto& box = object.AddComponent<engine::BoxCollider>();
                        box.SetCenter({0.f, height(z) + Size.y * 0.5f, z});
                        box.SetSize({Size.x, Size.y, Size.x});
                    }
                } else {
                    const float scale = 1.f + uniform(SizeJitter);
                    const engine::Vector3 base(uniform(Jitter), height(z), std::clamp(z + uniform(Jitter), 0.f, end));
                    const float crown = Size.x * scale, tall = Size.y * scale, twist = uniform(engine::math::Pi);
                    const float trunk = std::max(0.12f, crown * 0.09f);
                    first.Prism(base, trunk, tall * 0.35f, 6);
                    if (Colliders) {
                        auto& box = object.AddComponent<engine::BoxCollider>();
                        box.SetCenter(base + engine::Vector3(0.f, tall * 0.25f, 0.f));
                        box.SetSize({trunk * 2.f, tall * 0.5f, trunk * 2.f});
                    }
                    Batch& leaves = AltMaterial ? second : first;
                    leaves.Cone(base + engine::Vector3(0.f, tall * 0.22f, 0.f), crown, tall * 0.55f, 7, twist);
                    leaves.Cone(base + engine::Vector3(0.f, tall * 0.5f, 0.f), crown * 0.72f, tall * 0.5f, 7, twist + 0.45f);
                }
                ++_Props;
            }
        }
        std::vector<engine::Ref<engine::Material>> materials;
        for (Batch* batch : {&first, &second}) {
            if (batch->Triangles.empty()) continue;
            const auto start = static_cast<std::uint32_t>(mesh->Triangles.size());
            mesh->Triangles.insert(mesh->Triangles.end(), batch->Triangles.begin(), batch->Triangles.end());
            mesh->SubMeshes.push_back({start, static_cast<std::uint32_t>(batch->Triangles.size())});
            materials.push_back(batch == &first ? Material : AltMaterial);
        }
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        object.AddComponent<engine::MeshFilter>().SharedMesh = mesh.get();
        object.AddComponent<engine::MeshRenderer>().SetMaterials(materials);
        _Meshes.push_back(std::move(mesh));
    }
}

} // namespace game
