/*
 * Places kerb blocks, posts or trees along the straight line from From to To. OnCreate cuts the
 * row into areas and gives each a child object with a single mesh, whose props are spread over two
 * batches that become submeshes with Material and AltMaterial. One random generator serves the
 * whole row, so its draws depend on the order in which the props are made. The meshes stay owned
 * by _Meshes while the objects point to them.
 */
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
#include "game/game/PropMeshBatch.h"

namespace game {

namespace {

using Batch = PropMeshBatch;

// The last return serves values outside the three named kinds.
const char* KindName(RoadsideKind kind) {
    switch (kind) {
    case RoadsideKind::Kerb: return "Kerbs";
    case RoadsideKind::Post: return "Posts";
    case RoadsideKind::Tree: return "Trees";
    }
    return "Props";
}

} // namespace

void RoadsideRow::CheckLoaded(engine::LoadCheck& check) {
    check.Positive("Spacing", Spacing, 10.f);
    check.Positive("AreaLength", AreaLength, 60.f);
    check.NonNegative("Jitter", Jitter, 0.f);
    // Written as a negated range so that NaN is refused too. The limit of 0.9 keeps the smallest
    // tree at a tenth of its size, above zero.
    if (check.Refuse(!(SizeJitter >= 0.f && SizeJitter <= 0.9f), "SizeJitter", "must be 0 to 0.9; using 0")) SizeJitter = 0.f;
    if (check.Refuse(!(Size.x > 0.f && Size.y > 0.f), "Size", "must be above 0 both ways; using (0.12, 1)")) {
        Size = engine::Vector2(0.12f, 1.f);
    }
}

// Works in the level plane: lengths and spacings are measured without the slope, and heights are
// added afterwards from `rise`.
void RoadsideRow::OnCreate() {
    if (!Material) return;
    engine::Vector3 along = To - From;
    along.y = 0.f;
    const float length = glm::length(along);
    // Rejects a row whose ends lie on or above one another, before the division that follows.
    if (!(length > 0.01f)) return;
    along /= length;
    // An area is at least one spacing long, and the lower limit on spacing keeps the prop loops
    // advancing.
    const float spacing = std::max(Spacing, 0.1f), areaLength = std::max(AreaLength, spacing);
    // The small subtraction stops a rounding error from adding a sliver of an area at the end. A
    // row of 130 m with areas of 60 gives three: 60, 60 and 10 m.
    const int areas = std::max(1, static_cast<int>(std::ceil(length / areaLength - 1e-4f)));
    // The areas' frame: z along the row, x across it to the right, y up.
    const engine::Quaternion facing = glm::angleAxis(std::atan2(along.x, along.z), engine::Vector3(0.f, 1.f, 0.f));
    // Metres climbed per level metre: 2 m over 100 gives 0.02.
    const float rise = (To.y - From.y) / length;
    // The same seed and settings give the same row on each run. The multiplication wraps at 32
    // bits, which is well defined for unsigned values.
    std::minstd_rand random(static_cast<std::uint32_t>(Seed) * 2654435761u + 1u);
    const auto uniform = [&random](float half) {
        // Maps the generator's range to 0..1 and then to -half..half.
        return half * (2.f * static_cast<float>(random() - random.min()) / static_cast<float>(random.max() - random.min()) - 1.f);
    };

    for (int area = 0; area < areas; ++area) {
        const float from = areaLength * static_cast<float>(area), to = std::min(length, from + areaLength);
        auto mesh = std::make_unique<engine::Mesh>();
        // The first batch takes kerbs of even number, posts and trunks; the second takes odd kerbs
        // and crowns when AltMaterial is set.
        Batch first{*mesh, {}}, second{*mesh, {}};
        engine::SceneObject& object = GetObject().GetScene().CreateObject(
            std::string(KindName(Kind)) + " " + std::to_string(area), &GetTransform());
        // The frame is turned about the vertical axis only, so props stand upright on a slope;
        // their heights come from height() instead.
        object.GetTransform().SetLocalPositionAndRotation(From + along * from + engine::Vector3(0.f, rise * from, 0.f), facing);
        const auto height = [&](float z) { return rise * z; }; // of the row at z m into the area
        const float end = to - from;
        if (Kind == RoadsideKind::Kerb) {
            // Blocks end to end, alternating by their place along the whole row.
            for (float z = 0.f; z < end - 1e-3f; z += spacing) {
                const int block = static_cast<int>(std::lround((from + z) / spacing));
                // The last block is cut off at the area's end.
                const float z1 = std::min(z + spacing, end);
                (block % 2 != 0 && AltMaterial ? second : first)
                    .Box({-Size.x * 0.5f, height(z), z}, {Size.x * 0.5f, height(z) + Size.y, z1});
                ++_Props;
            }
        } else {
            // Finds the first multiple of the spacing inside the area, counted along the whole
            // row: with a spacing of 25 and an area starting at 60 m, z is 15, for the prop at 75
            // m. The margin lets a prop stand exactly on the row's end.
            for (float z = std::ceil(from / spacing) * spacing - from; z <= end + 1e-3f; z += spacing) {
                if (area + 1 < areas && z > end - 1e-3f) break; // the next area starts with it
                if (Kind == RoadsideKind::Post) {
                    const float half = Size.x * 0.5f;
                    first.Box({-half, height(z), z - half}, {half, height(z) + Size.y, z + half});
                    if (Colliders) {
                        // Every prop adds its own box to the area's one object, in that object's
                        // frame. Kerbs get none, whatever Colliders says.
                        auto& box = object.AddComponent<engine::BoxCollider>();
                        box.SetCenter({0.f, height(z) + Size.y * 0.5f, z});
                        box.SetSize({Size.x, Size.y, Size.x});
                    }
                } else {
                    const float scale = 1.f + uniform(SizeJitter);
                    // The clamp keeps a shifted tree within its area's length; sideways it may
                    // move by the full Jitter.
                    const engine::Vector3 base(uniform(Jitter), height(z), std::clamp(z + uniform(Jitter), 0.f, end));
                    const float crown = Size.x * scale, tall = Size.y * scale, twist = uniform(engine::math::Pi);
                    const float trunk = PropMeshBatch::TrunkRadius(crown);
                    PropMeshBatch::Tree(first, AltMaterial ? second : first, base, crown, tall, twist);
                    if (Colliders) {
                        auto& box = object.AddComponent<engine::BoxCollider>();
                        // The box covers the trunk's width and the lower half of the tree: a
                        // height of 8 m is solid from 0 to 4. The crown's spread does not collide.
                        box.SetCenter(base + engine::Vector3(0.f, tall * 0.25f, 0.f));
                        box.SetSize({trunk * 2.f, tall * 0.5f, trunk * 2.f});
                    }
                }
                ++_Props;
            }
        }
        std::vector<engine::Ref<engine::Material>> materials;
        // Appends the index lists one after the other. An empty batch gets neither submesh nor
        // material, so the two lists keep the same length.
        for (Batch* batch : {&first, &second}) {
            if (batch->Triangles.empty()) continue;
            const auto start = static_cast<std::uint32_t>(mesh->Triangles.size());
            mesh->Triangles.insert(mesh->Triangles.end(), batch->Triangles.begin(), batch->Triangles.end());
            mesh->SubMeshes.push_back({start, static_cast<std::uint32_t>(batch->Triangles.size())});
            materials.push_back(batch == &first ? Material : AltMaterial);
        }
        // Needs the joined triangle list, so it comes after both batches were appended.
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        object.AddComponent<engine::MeshFilter>().SharedMesh = mesh.get();
        object.AddComponent<engine::MeshRenderer>().SetMaterials(materials);
        _Meshes.push_back(std::move(mesh));
    }
}

} // namespace game
