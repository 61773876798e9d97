#pragma once
// Builds a road along an AI path when the scene loads, so the road, its edge lines and its
// barriers always follow the curve the drivers follow: move a waypoint and the track moves
// with it. The road is a row of flat triangle-mesh tiles of about TileLength (static mesh
// colliders marked with RoadSurface), cut across the curve every SectionStep; each edge gets
// a white line, a shoulder out to the barrier and a barrier of box tiles (chords of the barrier line, no farther than
// BarrierSag from the curve, so bends stay smooth) whose walls reach down to GroundHeight,
// so a raised stretch stands on solid sides. A line across the road marks distance 0.
// Roadside detail that gives a sense of speed (red and white kerb blocks along both edges,
// marker posts on the shoulders every PostSpacing, low-poly trees every TreeSpacing beyond the
// barriers, none where another stretch of the road passes) is batched into one mesh per road
// tile: one draw per tile and material however many kerbs, posts and trees it holds.
//
// It runs at creation, after the path on the same object (or the one named) took its
// waypoints; a path that cannot be followed builds nothing (the path names its fault).
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/ai/AIPath.h"
#include "game/core/GroundType.h"

namespace game {

class RoadBuilder : public engine::Component {
public:
    engine::Ref<game::AIPath> Path;   // the curve to follow; the AIPath on this object when unset
    float RoadWidth = 12;             // m, edge to edge
    float LineWidth = 0.3f;           // m, the white line along each edge (inside RoadWidth)
    float TileLength = 22;            // m of road per tile (the last tiles share what is left)
    float SectionStep = 2;            // m between cross sections of a tile
    float BarrierOffset = 2;          // m of shoulder from the road's edge to the barrier's inner face
    float BarrierHeight = 1.8f;       // m above the road
    float BarrierThickness = 2.0f;    // m
    float BarrierSag = 0.1f;          // m a barrier tile may stand off the curve
    float GroundHeight = -0.05f;      // m: the barriers' walls reach down to this height
    float KerbWidth = 0;              // m of kerb outside each edge line; 0: no kerbs
    float KerbLength = 3;             // m of one kerb block (red and white alternate)
    float PostSpacing = 0;            // m between marker posts along each shoulder; 0: no posts
    float TreeSpacing = 0;            // m between trees along each side, outside the barriers; 0: no trees
    float TreeOffset = 8;             // m from a barrier's outer face to its row of trees
    game::GroundType RoadSurface = game::GroundType::Asphalt;
    engine::Ref<engine::Material> RoadMaterial;
    engine::Ref<engine::Material> LineMaterial;
    engine::Ref<engine::Material> ShoulderMaterial; // the strips between the road's edges and the barriers
    engine::Ref<engine::Material> BarrierMaterial;
    engine::Ref<engine::Material> KerbMaterial;     // every other kerb block
    engine::Ref<engine::Material> KerbAltMaterial;  // the blocks between
    engine::Ref<engine::Material> PostMaterial;
    engine::Ref<engine::Material> TreeMaterial;      // trunks
    engine::Ref<engine::Material> TreeCrownMaterial; // crowns

    // Road tiles and barrier tiles made so far (for tests and the designer's checks).
    int RoadTileCount() const { return _RoadTiles; }
    int BarrierTileCount() const { return _BarrierTiles; }
    // Kerb blocks and posts made so far, over all roadside meshes.
    int KerbCount() const { return _Kerbs; }
    int PostCount() const { return _Posts; }
    int TreeCount() const { return _Trees; }

    void OnCreate() override;

    template <class B>
    static void Reflect(B& type) {
        type.Field("Path", &RoadBuilder::Path);
        type.Field("RoadWidth", &RoadBuilder::RoadWidth);
        type.Field("LineWidth", &RoadBuilder::LineWidth);
        type.Field("TileLength", &RoadBuilder::TileLength);
        type.Field("SectionStep", &RoadBuilder::SectionStep);
        type.Field("BarrierOffset", &RoadBuilder::BarrierOffset);
        type.Field("BarrierHeight", &RoadBuilder::BarrierHeight);
        type.Field("BarrierThickness", &RoadBuilder::BarrierThickness);
        type.Field("BarrierSag", &RoadBuilder::BarrierSag);
        type.Field("GroundHeight", &RoadBuilder::GroundHeight);
        type.Field("KerbWidth", &RoadBuilder::KerbWidth);
        type.Field("KerbLength", &RoadBuilder::KerbLength);
        type.Field("PostSpacing", &RoadBuilder::PostSpacing);
        type.Field("TreeSpacing", &RoadBuilder::TreeSpacing);
        type.Field("TreeOffset", &RoadBuilder::TreeOffset);
        type.Field("RoadSurface", &RoadBuilder::RoadSurface);
        type.Field("RoadMaterial", &RoadBuilder::RoadMaterial);
        type.Field("LineMaterial", &RoadBuilder::LineMaterial);
        type.Field("ShoulderMaterial", &RoadBuilder::ShoulderMaterial);
        type.Field("BarrierMaterial", &RoadBuilder::BarrierMaterial);
        type.Field("KerbMaterial", &RoadBuilder::KerbMaterial);
        type.Field("KerbAltMaterial", &RoadBuilder::KerbAltMaterial);
        type.Field("PostMaterial", &RoadBuilder::PostMaterial);
        type.Field("TreeMaterial", &RoadBuilder::TreeMaterial);
        type.Field("TreeCrownMaterial", &RoadBuilder::TreeCrownMaterial);
    }

private:
    // The curve's centre and its level right-hand side at `distance`.
    struct Section {
        engine::Vector3 Centre{0.f};
        engine::Vector3 Right{1, 0, 0};
    };
    Section SectionAt(game::AIPath& path, float distance) const;
    void BuildRoadTile(game::AIPath& path, int index, float from, float to);
    // The kerbs and posts of the road between `from` and `to` m, as one batched mesh.
    void BuildRoadside(game::AIPath& path, int index, float from, float to);
    void BuildStartLine(game::AIPath& path);
    // One side's barrier (side -1 left, +1 right) over [0, length].
    void BuildBarrier(game::AIPath& path, float side);

    std::vector<std::unique_ptr<engine::Mesh>> _Meshes;
    engine::Mesh* _UnitBox = nullptr; // shared by every barrier tile
    int _Kerbs = 0;
    int _Posts = 0;
    int _Trees = 0;
    std::vector<engine::Vector3> _Centres; // the curve every few metres: trees keep clear of every stretch of road
    int _RoadTiles = 0;
    int _BarrierTiles = 0;
};

} // namespace game
