/*
 * Turns a usable path into road tiles, roadside detail, a start line on loops and two barriers,
 * all as child objects. Each builder asks SectionAt for a centre and a level right-hand vector at
 * a distance, then places its points sideways from there, so the parts line up with each other.
 * OnCreate sets the order: the centre samples come first because the tree placement inside each
 * tile reads them, then the tiles, the line and the barriers. The meshes are owned by _Meshes and
 * the components are handed plain pointers to them, so that list must live as long as the objects
 * it serves.
 */
#include "game/game/RoadBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/ObjectGroundEntity.h"
#include "game/game/PropMeshBatch.h"

namespace game {

namespace {
constexpr float BarrierSampleStep = 0.5f; // m between the points a barrier's chords are fitted to

// Pads the index to three digits, so 7 gives "Road 007"; 1000 and up print in full. The buffer
// cuts the text at 47 characters.
std::string Numbered(const char* prefix, int index) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s %03d", prefix, index);
    return buffer;
}

// Distance of `point` from the segment a-b.
float DistanceToSegment(const engine::Vector3& point, const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector3 ab = b - a;
    const float squared = glm::dot(ab, ab);
    // The clamp keeps the nearest point between a and b. A segment of no length takes t = 0, which
    // avoids dividing by zero and gives the distance to a.
    const float t = squared > 0.f ? std::clamp(glm::dot(point - a, ab) / squared, 0.f, 1.f) : 0.f;
    return glm::length(point - (a + ab * t));
}
} // namespace

// Right is the direction turned a quarter in the level plane: driving along +z (0, 0, 1) gives (1,
// 0, 0). Negative offsets along it are therefore left of the road, positive ones right.
RoadBuilder::Section RoadBuilder::SectionAt(game::AIPath& path, float distance) const {
    RoutePoint point = path.GetRoutePoint(distance);
    engine::Vector3 direction = point.Direction;
    // The end of an open path has no direction: take the one just before it.
    if (glm::dot(direction, direction) < 1e-8f) direction = path.GetRoutePoint(distance - 0.5f).Direction;
    // Dropping the slope before normalizing keeps cross sections level and offsets at full width
    // on a hill.
    direction.y = 0.f;
    Section section;
    section.Centre = point.Position;
    // A direction that was straight up or still zero cannot be normalized; Right then keeps its
    // default of +x.
    if (glm::dot(direction, direction) > 1e-8f) {
        direction = glm::normalize(direction);
        section.Right = engine::Vector3(direction.z, 0.f, -direction.x);
    }
    return section;
}

// Builds nothing for a missing or unusable path. A Path set beforehand wins over the one on this
// object.
void RoadBuilder::OnCreate() {
    if (!Path) Path = GetComponent<game::AIPath>();
    game::AIPath* path = Path.Get();
    if (path == nullptr || !path->IsUsable()) return;
    const float length = path->Length();
    if (TreeSpacing > 0.f && TreeMaterial) {
        // Samples the whole path before the first tile is built, because a tree beside one tile
        // may stand too close to a stretch that belongs to a later one.
        for (float d = 0.f; d < length; d += 4.f) _Centres.push_back(SectionAt(*path, d).Centre);
    }
    // Rounds to the nearest whole count and shares the length evenly: 100 m at 22 m per tile gives
    // 4.55, so 5 tiles of 20 m. The lower limits keep the divisor at 1 m or more and the count at
    // one or more.
    const int tiles = std::max(1, static_cast<int>(std::lround(length / std::max(TileLength, 1.f))));
    for (int i = 0; i < tiles; ++i) {
        // A tile's end is computed by the same formula as the next tile's start, so neighbours
        // meet at the same distance.
        BuildRoadTile(*path, i, length * static_cast<float>(i) / static_cast<float>(tiles),
                      length * static_cast<float>(i + 1) / static_cast<float>(tiles));
    }
    if (path->LoopedPath) BuildStartLine(*path);
    BuildBarrier(*path, -1.f);
    BuildBarrier(*path, 1.f);
}

// Lays a grid of six columns by `rows` cross sections, then indexes it in three groups so that
// each can have its own material. The roadside for the same stretch is built last.
void RoadBuilder::BuildRoadTile(game::AIPath& path, int index, float from, float to) {
    // One more row than there are steps, since both ends get one: 20 m at a step of 2 m gives 10
    // steps and 11 rows.
    const int rows = std::max(1, static_cast<int>(std::ceil((to - from) / std::max(SectionStep, 0.1f)))) + 1;
    const float half = RoadWidth * 0.5f;
    // A line wider than half the road would make the inner columns cross and turn the asphalt
    // over.
    const float line = std::clamp(LineWidth, 0.f, half);
    const float edge = half + std::max(BarrierOffset, 0.f);
    // Shoulder, line, asphalt, line, shoulder: the surface runs on to the barriers, so a
    // raised stretch has no gap beside the road.
    constexpr int Columns = 6;
    // With a width of 12, lines of 0.3 and an offset of 2 these are -8, -6, -5.7, 5.7, 6 and 8.
    const float columns[Columns] = {-edge, -half, -half + line, half - line, half, edge};

    engine::SceneObject& tile = GetObject().GetScene().CreateObject(Numbered("Road", index), &GetTransform());
    // Vertices are stored relative to the tile's first centre point, which is also where the tile
    // object is placed.
    const engine::Vector3 origin = SectionAt(path, from).Centre;
    tile.GetTransform().SetPosition(origin);

    auto mesh = std::make_unique<engine::Mesh>();
    for (int j = 0; j < rows; ++j) {
        const float distance = from + (to - from) * static_cast<float>(j) / static_cast<float>(rows - 1);
        const Section section = SectionAt(path, distance);
        for (float x : columns) {
            mesh->Vertices.push_back(section.Centre + section.Right * x - origin);
            // U goes from 0 to 1 over the full surface, shoulders included. V counts road widths
            // from the start of the path, not of the tile, so a texture runs on across the joints.
            mesh->UV.emplace_back((x + edge) / std::max(2.f * edge, 0.01f), distance / std::max(RoadWidth, 0.01f));
        }
    }
    // Each quad between column `left` and the next, rows j and j + 1, facing up.
    auto quads = [&](std::initializer_list<int> lefts) {
        // Remembers where this group starts in the shared index list; the submesh is the range
        // appended from there. One call must finish before the next begins.
        const auto first = static_cast<std::uint32_t>(mesh->Triangles.size());
        for (int j = 0; j + 1 < rows; ++j) {
            for (int left : lefts) {
                // For column 2 of row 0 the corners are a = 2, b = 3, c = 8 and d = 9: b is to the
                // right of a, c is one row ahead.
                const auto a = static_cast<std::uint32_t>(j * Columns + left), b = a + 1, c = a + Columns, d = c + 1;
                mesh->Triangles.insert(mesh->Triangles.end(), {a, c, b, b, c, d});
            }
        }
        return engine::SubMesh{first, static_cast<std::uint32_t>(mesh->Triangles.size()) - first};
    };
    const engine::SubMesh asphalt = quads({2});
    const engine::SubMesh lines = quads({1, 3});
    const engine::SubMesh shoulders = quads({0, 4});
    // This order must match the material list given to the renderer below.
    mesh->SubMeshes = {asphalt, lines, shoulders};
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();

    tile.AddComponent<engine::MeshFilter>().SharedMesh = mesh.get();
    auto& renderer = tile.AddComponent<engine::MeshRenderer>();
    // Missing line or shoulder materials fall back to the road's, so the list keeps three entries
    // for three submeshes.
    renderer.SetMaterials({RoadMaterial, LineMaterial ? LineMaterial : RoadMaterial,
                           ShoulderMaterial ? ShoulderMaterial : RoadMaterial});
    tile.AddComponent<engine::MeshCollider>().SetSharedMesh(mesh.get());
    if (RoadSurface != GroundType::Default) tile.AddComponent<ObjectGroundEntity>().GroundType = RoadSurface;
    // Moving the pointer leaves the mesh at its address, so the pointers handed out above stay
    // good.
    _Meshes.push_back(std::move(mesh));
    ++_RoadTiles;
    BuildRoadside(path, index, from, to);
}

// Gathers the triangles per material while all vertices go into one mesh, then joins the lists
// into submeshes. The result has no collider, so kerbs, posts and trees do not stop a car.
void RoadBuilder::BuildRoadside(game::AIPath& path, int index, float from, float to) {
    // Each kind of detail needs both a size above zero and its main material; with none of them
    // the tile gets no roadside object.
    const bool kerbs = KerbWidth > 0.f && KerbMaterial;
    const bool posts = PostSpacing > 0.f && PostMaterial;
    const bool trees = TreeSpacing > 0.f && TreeMaterial;
    if (!kerbs && !posts && !trees) return;
    const float half = RoadWidth * 0.5f;
    const engine::Vector3 origin = SectionAt(path, from).Centre;
    auto mesh = std::make_unique<engine::Mesh>();
    std::vector<std::uint32_t> triangles[5]; // kerb, other kerb, post, trunk, crown
    // A box between two cross sections: `inner`..`outer` across, `low`..`high` up, so it
    // follows the bend; faces wound clockwise from outside like the rest of the world.
    const auto box = [&](std::vector<std::uint32_t>& out, float a, float b, float inner, float outer, float low,
                         float high) {
        // Both ends take their own section, so on a bend the box's end faces are not parallel but
        // follow the curve.
        const Section sa = SectionAt(path, a), sb = SectionAt(path, b);
        // Corner (section, across, up); every face gets its own four vertices, so the
        // normals stay flat.
        const auto v = [&](int section, int x, int y) {
            const Section& at = section == 0 ? sa : sb;
            return at.Centre + at.Right * (x == 0 ? inner : outer) + engine::Vector3(0, y == 0 ? low : high, 0) - origin;
        };
        const auto quad = [&](const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& r,
                              const engine::Vector3& t) {
            const auto base = static_cast<std::uint32_t>(mesh->Vertices.size());
            mesh->Vertices.insert(mesh->Vertices.end(), {p, q, r, t});
            mesh->UV.insert(mesh->UV.end(), {{0.f, 0.f}, {0.f, 1.f}, {1.f, 0.f}, {1.f, 1.f}});
            out.insert(out.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
        };
        // Five faces are made; the underside is left out.
        quad(v(0, 0, 1), v(1, 0, 1), v(0, 1, 1), v(1, 1, 1)); // top
        quad(v(0, 0, 0), v(0, 0, 1), v(0, 1, 0), v(0, 1, 1)); // start
        quad(v(1, 1, 0), v(1, 1, 1), v(1, 0, 0), v(1, 0, 1)); // end
        quad(v(1, 0, 0), v(1, 0, 1), v(0, 0, 0), v(0, 0, 1)); // inner side
        quad(v(0, 1, 0), v(0, 1, 1), v(1, 1, 0), v(1, 1, 1)); // outer side
    };
    for (float side : {-1.f, 1.f}) {
        // Across runs from the road's centre outwards on both sides: swap so inner < outer
        // along Right keeps the winding.
        const auto across = [&](float inner, float outer, auto&& make) {
            if (side > 0.f) make(inner, outer);
            else make(-outer, -inner);
        };
        if (kerbs) {
            const float length = std::max(KerbLength, 0.5f);
            // Starts at the first multiple of the block length inside the tile. Multiples count
            // from the start of the path and `to` is excluded, so a block start on a joint belongs
            // to the later tile alone.
            for (float a = std::ceil(from / length) * length; a < to; a += length) {
                const float b = std::min(a + length, to);
                const int block = static_cast<int>(std::lround(a / length));
                // The block's number along the whole path picks the colour, so the pattern does
                // not restart per tile: 21 m at 3 m per block is block 7, odd. Without a second
                // material all blocks share the first.
                auto& out = triangles[(block & 1) != 0 && KerbAltMaterial ? 1 : 0];
                across(half, half + KerbWidth, [&](float i, float o) { box(out, a, b, i, o, 0.f, 0.06f); });
                ++_Kerbs;
            }
        }
        if (posts) {
            // Posts stand 60% of the way out over the shoulder: with a half width of 6 and an
            // offset of 2, at 7.2 m.
            const float shoulder = half + std::max(BarrierOffset, 0.f) * 0.6f;
            for (float a = std::ceil(from / PostSpacing) * PostSpacing; a < to; a += PostSpacing) {
                across(shoulder, shoulder + 0.12f, [&](float i, float o) { box(triangles[2], a, a + 0.12f, i, o, 0.f, 1.f); });
                ++_Posts;
            }
        }
    }
    // Both batches add vertices to the same mesh but keep separate triangle lists, so trunks and
    // crowns can have different materials.
    PropMeshBatch trunks{*mesh, {}}, crowns{*mesh, {}};
    if (trees) {
        constexpr float Crown = 2.4f, Tall = 8.5f;
        // With the default sizes this is 6 + 2 + 2 + 8 = 18 m from the centre, and the clearance
        // is 17.5 m. The half metre between them lets a tree pass the check against its own
        // straight stretch of road.
        const float lateral = half + std::max(BarrierOffset, 0.f) + std::max(BarrierThickness, 0.f) + TreeOffset;
        // The clearance every tree keeps from the curve: a barrier's outer face and its crown.
        const float clearance = lateral - 0.5f;
        for (float side : {-1.f, 1.f}) {
            for (float a = std::ceil(from / TreeSpacing) * TreeSpacing; a < to; a += TreeSpacing) {
                const Section at = SectionAt(path, a);
                // A fixed scatter by the tree's place, so the track looks the same every run.
                const float wobble = std::sin(a * 12.9898f + side * 78.233f) * 43758.5453f;
                // Taking the floor away leaves a fraction from 0 up to 1 for negative values too:
                // -2.3 gives 0.7.
                const float jitter = wobble - std::floor(wobble); // 0..1
                // The scatter moves a tree up to 3 m outwards and never towards the road.
                engine::Vector3 base = at.Centre + at.Right * (side * (lateral + jitter * 3.f));
                // Trees stand on the ground, not at road height, so a raised stretch does not lift
                // them.
                base.y = GroundHeight;
                // Compares level distances, so a road passing above or below counts as well. This
                // also drops trees on the inside of a tight bend, where the curve comes round
                // close to them.
                const bool clear = std::none_of(_Centres.begin(), _Centres.end(), [&](const engine::Vector3& centre) {
                    const engine::Vector3 level(base.x - centre.x, 0.f, base.z - centre.z);
                    return glm::dot(level, level) < clearance * clearance;
                });
                if (!clear) continue;
                // Gives 0.8 to 1.2 of the base size. The same fraction sets the distance, so the
                // trees farther out are the larger ones.
                const float scale = 0.8f + 0.4f * jitter;
                PropMeshBatch::Tree(trunks, TreeCrownMaterial ? crowns : trunks, base - origin, Crown * scale, Tall * scale,
                                    jitter * 6.f);
                ++_Trees;
            }
        }
    }
    triangles[3] = std::move(trunks.Triangles);
    triangles[4] = std::move(crowns.Triangles);
    std::vector<engine::Ref<engine::Material>> materials;
    const engine::Ref<engine::Material> slots[5] = {KerbMaterial, KerbAltMaterial, PostMaterial, TreeMaterial,
                                                    TreeCrownMaterial};
    // An empty list is skipped for both the submesh and the material, which keeps the two in step.
    // The slots must stay in the order of the triangle lists.
    for (int i = 0; i < 5; ++i) {
        if (triangles[i].empty()) continue;
        const auto first = static_cast<std::uint32_t>(mesh->Triangles.size());
        mesh->Triangles.insert(mesh->Triangles.end(), triangles[i].begin(), triangles[i].end());
        mesh->SubMeshes.push_back({first, static_cast<std::uint32_t>(triangles[i].size())});
        materials.push_back(slots[i]);
    }
    // Nothing was placed, for instance because every tree was refused, so no empty object is
    // created.
    if (mesh->Triangles.empty()) return;
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    engine::SceneObject& roadside = GetObject().GetScene().CreateObject(Numbered("Roadside", index), &GetTransform());
    roadside.GetTransform().SetPosition(origin);
    roadside.AddComponent<engine::MeshFilter>().SharedMesh = mesh.get();
    roadside.AddComponent<engine::MeshRenderer>().SetMaterials(materials);
    _Meshes.push_back(std::move(mesh));
}

// Draws a strip 1.2 m long over the full road width, centred on distance 0. It has no collider, so
// the wheels roll on the road below.
void RoadBuilder::BuildStartLine(game::AIPath& path) {
    engine::SceneObject& line = GetObject().GetScene().CreateObject("Start Line", &GetTransform());
    const Section middle = SectionAt(path, 0.f);
    line.GetTransform().SetPosition(middle.Centre);
    auto mesh = std::make_unique<engine::Mesh>();
    const float half = RoadWidth * 0.5f;
    for (float distance : {-0.6f, 0.6f}) {
        const Section section = SectionAt(path, distance);
        for (float x : {-half, half}) {
            // Just above the road, so it does not flicker with it.
            mesh->Vertices.push_back(section.Centre + section.Right * x + engine::Vector3(0.f, 0.02f, 0.f) - middle.Centre);
        }
    }
    // Vertices 0 and 1 are the rear left and right corners, 2 and 3 the front ones; this order
    // faces up, like the road's quads.
    mesh->Triangles = {0, 2, 1, 1, 2, 3};
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    line.AddComponent<engine::MeshFilter>().SharedMesh = mesh.get();
    line.AddComponent<engine::MeshRenderer>().SetMaterials({LineMaterial ? LineMaterial : RoadMaterial});
    _Meshes.push_back(std::move(mesh));
}

// Samples the barrier's middle line and covers it with straight boxes, each stretched as far as
// the allowed length and sag permit. Tight bends thus get short tiles and straights get long ones.
void RoadBuilder::BuildBarrier(game::AIPath& path, float side) {
    const float length = path.Length();
    // Half the thickness is added so that the inner face, not the middle, lies on the shoulder's
    // edge: 6 + 2 + 1 = 9 m puts that face at 8.
    const float offset = side * (RoadWidth * 0.5f + BarrierOffset + BarrierThickness * 0.5f);
    // Both ends are sampled, so 100 m gives 201 points. At least two are needed for a chord.
    const int samples = std::max(2, static_cast<int>(std::ceil(length / BarrierSampleStep)) + 1);
    std::vector<engine::Vector3> points;
    points.reserve(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        const float distance = length * static_cast<float>(i) / static_cast<float>(samples - 1);
        const Section section = SectionAt(path, distance);
        points.push_back(section.Centre + section.Right * offset);
    }
    // The first side makes the box and the second reuses it. The pointer survives growth of
    // _Meshes because the list holds pointers, not the meshes themselves.
    if (_UnitBox == nullptr) {
        _Meshes.push_back(engine::MeshBuilder::Box());
        _UnitBox = _Meshes.back().get();
    }

    // Tests each sample between the ends, in three dimensions, so a crest or dip shortens a tile
    // just as a bend does.
    const auto fits = [&](std::size_t from, std::size_t to) {
        if (glm::length(points[to] - points[from]) > TileLength) return false;
        for (std::size_t k = from + 1; k < to; ++k) {
            if (DistanceToSegment(points[k], points[from], points[to]) > BarrierSag) return false;
        }
        return true;
    };
    std::size_t from = 0;
    while (from + 1 < points.size()) {
        // One step is accepted without a test, so the loop moves on even where the limits are
        // tighter than the samples. At a sag of 0.1 m, a 50 m radius allows chords of about 6 m.
        std::size_t to = from + 1;
        while (to + 1 < points.size() && fits(from, to + 1)) ++to;
        const engine::Vector3 a = points[from], b = points[to];
        const engine::Vector3 chord = b - a;
        const float span = glm::length(chord);
        // Samples can fall together on the inside of a sharp bend; a chord without length has no
        // direction to turn the box to.
        if (span > 1e-3f) {
            const engine::Vector3 middle = (a + b) * 0.5f;
            const float top = middle.y + BarrierHeight;
            // The wall goes at least 0.3 m below the road line. At height 0 the bottom is -0.3,
            // not -0.05; at height 3 it is -0.05 and the top 4.8, a wall of 4.85 m.
            const float bottom = std::min(GroundHeight, middle.y - 0.3f);
            engine::SceneObject& tile =
                GetObject().GetScene().CreateObject(Numbered(side < 0.f ? "Barrier L" : "Barrier R", _BarrierTiles), &GetTransform());
            tile.GetTransform().SetPositionAndRotation(engine::Vector3(middle.x, (top + bottom) * 0.5f, middle.z),
                                                       engine::math::LookRotation(chord / span));
            // Longer by a thickness, so neighbouring tiles close the outside of a bend.
            tile.GetTransform().SetLocalScale(engine::Vector3(BarrierThickness, top - bottom, span + BarrierThickness));
            tile.AddComponent<engine::MeshFilter>().SharedMesh = _UnitBox;
            tile.AddComponent<engine::MeshRenderer>().SetMaterials({BarrierMaterial});
            tile.AddComponent<engine::BoxCollider>();
            // The count also numbers the names and carries on from the left side to the right.
            ++_BarrierTiles;
        }
        // The next chord starts at the point where this one ended, so the row has no missing
        // stretch.
        from = to;
    }
}

} // namespace game
