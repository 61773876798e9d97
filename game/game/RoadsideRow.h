#pragma once
// A straight row of cheap roadside props built when the scene loads: kerb blocks (two
// materials alternating), marker posts or low-poly trees (a six-sided trunk and a seven-sided
// crown of two cones). The row runs from From to To in its object's space; its props are
// batched into one mesh per AreaLength of row, a sub-mesh per material, so a stretch costs one
// draw per material however many props it holds. Nothing collides unless Colliders is set,
// which gives each post, or each tree's trunk, a static box on the area's object (kerbs are
// too low to stop a car and never collide).
//
// Trees are scattered by a seeded random (Jitter m along and across, SizeJitter of their
// size), so a row repeats exactly from run to run.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/data/FieldCodec.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace game {

enum class RoadsideKind : int { Kerb = 0, Post = 1, Tree = 2 };

} // namespace game

template <>
inline const engine::EnumTable<game::RoadsideKind> engine::EnumNames<game::RoadsideKind>{
    {game::RoadsideKind::Kerb, "Kerb"}, {game::RoadsideKind::Post, "Post"}, {game::RoadsideKind::Tree, "Tree"}};

namespace game {

class RoadsideRow : public engine::Component {
public:
    RoadsideKind Kind = RoadsideKind::Post;
    engine::Vector3 From{0.f};             // m, the row's start in its object's space
    engine::Vector3 To{0.f, 0.f, 100.f};   // m, its end
    float Spacing = 10;                    // m from one prop to the next (a kerb block's length)
    // Kerb: width across, height; post: width, height; tree: crown radius, overall height.
    engine::Vector2 Size{0.12f, 1.f};
    float Jitter = 0;                      // m a tree may move along and across the row
    float SizeJitter = 0;                  // 0..0.9: share a tree's size may vary either way
    int Seed = 1;
    float AreaLength = 60;                 // m of row batched into one mesh
    bool Colliders = false;                // posts and trees: a box collider each
    engine::Ref<engine::Material> Material;    // kerbs, posts, a tree's trunk
    engine::Ref<engine::Material> AltMaterial; // every other kerb block, a tree's crown

    int PropCount() const { return _Props; }
    int MeshCount() const { return static_cast<int>(_Meshes.size()); }

    void OnCreate() override;
    void CheckLoaded(engine::LoadCheck& check);

    template <class B>
    static void Reflect(B& type) {
        type.Field("Kind", &RoadsideRow::Kind);
        type.Field("From", &RoadsideRow::From);
        type.Field("To", &RoadsideRow::To);
        type.Field("Spacing", &RoadsideRow::Spacing);
        type.Field("Size", &RoadsideRow::Size);
        type.Field("Jitter", &RoadsideRow::Jitter);
        type.Field("SizeJitter", &RoadsideRow::SizeJitter);
        type.Field("Seed", &RoadsideRow::Seed);
        type.Field("AreaLength", &RoadsideRow::AreaLength);
        type.Field("Colliders", &RoadsideRow::Colliders);
        type.Field("Material", &RoadsideRow::Material);
        type.Field("AltMaterial", &RoadsideRow::AltMaterial);
    }

private:
    std::vector<std::unique_ptr<engine::Mesh>> _Meshes;
    int _Props = 0;
};

} // namespace game
