#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

using engine::Vector3;

// Records what the back end was handed, view by view.
class RecordingBackEnd : public engine::NullRenderBackEnd {
public:
    struct ViewCopy {
        std::vector<engine::DrawItem> Opaque, Transparent;
        std::vector<engine::LightData> Lights;
        bool HasSun = false;
        bool HasShadow = false;
        int Casters = 0;
        std::vector<engine::DrawItem> CasterItems;
        glm::ivec4 Viewport{0};
        int Particles = 0;
    };
    void DrawView(const engine::RenderView& view) override {
        NullRenderBackEnd::DrawView(view);
        ViewCopy copy;
        copy.Opaque.assign(view.Opaque.begin(), view.Opaque.end());
        copy.Transparent.assign(view.Transparent.begin(), view.Transparent.end());
        copy.Lights.assign(view.Lights.begin(), view.Lights.end());
        copy.HasSun = view.Sun != nullptr;
        copy.HasShadow = view.Shadow != nullptr;
        copy.Casters = view.Shadow ? static_cast<int>(view.Shadow->Casters.size()) : 0;
        if (view.Shadow) copy.CasterItems.assign(view.Shadow->Casters.begin(), view.Shadow->Casters.end());
        copy.Viewport = view.Viewport;
        for (const engine::EffectBatch& batch : view.Particles) copy.Particles += static_cast<int>(batch.Count);
        Views.push_back(std::move(copy));
    }
    void BeginFrame(const engine::RenderFrame& frame) override {
        NullRenderBackEnd::BeginFrame(frame);
        Views.clear();
        Order.push_back("begin");
    }
    void DrawOverlay(const engine::OverlayBatch& batch) override {
        NullRenderBackEnd::DrawOverlay(batch);
        Order.push_back("overlay");
    }
    std::vector<ViewCopy> Views;
    std::vector<const char*> Order;
};

class RenderSystemTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        System().SetBackEnd(&BackEnd);
        Cube = engine::MeshBuilder::Box();
    }

    engine::RenderSystem& System() { return CurrentScene().Service<engine::RenderSystem>(); }

    engine::Camera& AddCamera(Vector3 position, Vector3 forward = {0, 0, 1}, const char* tag = "MainCamera") {
        engine::SceneObject& object = CurrentScene().CreateObject("Camera");
        object.Tag = tag;
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetRotation(engine::math::LookRotation(forward));
        return object.AddComponent<engine::Camera>();
    }
    engine::MeshRenderer& AddCube(Vector3 position, engine::Material* material = nullptr) {
        engine::SceneObject& object = CurrentScene().CreateObject("Cube");
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::MeshFilter>().SharedMesh = Cube.get();
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        if (material != nullptr) renderer.SharedMaterials = {material};
        return renderer;
    }
    engine::Light& AddLight(engine::LightType type, Vector3 position, float range = 10) {
        engine::SceneObject& object = CurrentScene().CreateObject("Light");
        object.GetTransform().SetPosition(position);
        auto& light = object.AddComponent<engine::Light>();
        light.Type = type;
        light.Range = range;
        return light;
    }

    RecordingBackEnd BackEnd;
    std::unique_ptr<engine::Mesh> Cube;
};

TEST_F(RenderSystemTest, VisibilityFollowsTheFrustumOfTheLastFrame) {
    AddCamera({0, 0, 0});
    struct Case {
        Vector3 Position;
        bool Visible;
    };
    const Case cases[] = {
        {{0, 0, 10}, true},    // straight ahead
        {{0, 0, -10}, false},  // behind the camera
        {{6, 0, 10}, true},    // right, inside the 60 degree view of a 16:9 image
        {{40, 0, 10}, false},  // far to the right
        {{0, 0, 2000}, false}, // beyond the far plane
        {{0, 0, 0.1f}, true},  // around the camera, crossing the near plane
    };
    std::vector<engine::MeshRenderer*> renderers;
    for (const Case& c : cases) renderers.push_back(&AddCube(c.Position));
    for (const auto* renderer : renderers) EXPECT_FALSE(renderer->IsVisible()); // nothing rendered yet
    Frames(1);
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        EXPECT_EQ(renderers[i]->IsVisible(), cases[i].Visible) << "case " << i;
    }
    // Moving a renderer counts only from the next rendered frame.
    renderers[1]->GetTransform().SetPosition({0, 0, 10});
    EXPECT_FALSE(renderers[1]->IsVisible());
    Frames(1);
    EXPECT_TRUE(renderers[1]->IsVisible());
}

TEST_F(RenderSystemTest, VisibleToAnyCameraAndNotWhenDisabledOrMasked) {
    engine::Camera& front = AddCamera({0, 0, 0});
    engine::Camera& back = AddCamera({0, 0, 0}, {0, 0, -1}, "Untagged");
    auto& behind = AddCube({0, 0, -10});
    auto& disabled = AddCube({0, 0, 10});
    auto& masked = AddCube({0, 0, 10});
    masked.GetObject().SetLayer(5);
    front.CullingMask = engine::LayerMask::Default();
    back.CullingMask = engine::LayerMask::Of(0);
    Frames(1);
    EXPECT_TRUE(behind.IsVisible()); // the second camera looks back
    EXPECT_TRUE(disabled.IsVisible());
    disabled.SetEnabled(false);
    EXPECT_FALSE(disabled.IsVisible());
    EXPECT_TRUE(masked.IsVisible()); // layer 5 is in the first camera's mask
    front.CullingMask = engine::LayerMask::Of(0);
    Frames(1);
    EXPECT_FALSE(masked.IsVisible());
    EXPECT_EQ(System().Stats().VisibleRenderers, 1);
}

TEST_F(RenderSystemTest, NoCameraMeansNothingVisibleButTheOverlayStillRaised) {
    auto& cube = AddCube({0, 0, 10});
    int raised = 0;
    System().OnOverlay.Subscribe([&](engine::OverlayBatch& batch) {
        ++raised;
        EXPECT_TRUE(batch.Commands().empty()); // cleared every frame
        batch.AddQuad(nullptr, {{0, 0}, {10, 10}}, {{0, 0}, {1, 1}}, engine::Color{});
    });
    Frames(2);
    EXPECT_FALSE(cube.IsVisible());
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(BackEnd.Counts().Views, 0);
    EXPECT_EQ(BackEnd.Counts().OverlayCommands, 1);
    EXPECT_EQ(BackEnd.Order.back(), std::string("overlay"));
}

TEST_F(RenderSystemTest, OpaqueFrontToBackTransparentBackToFront) {
    AddCamera({0, 0, 0});
    engine::Material glass;
    glass.Transparent = true;
    for (float z : {30.f, 10.f, 20.f}) AddCube({0, 0, z});
    for (float z : {15.f, 35.f, 25.f}) AddCube({0, 0, z}, &glass);
    Frames(1);
    ASSERT_EQ(BackEnd.Views.size(), 1u);
    const auto& view = BackEnd.Views[0];
    ASSERT_EQ(view.Opaque.size(), 3u);
    ASSERT_EQ(view.Transparent.size(), 3u);
    EXPECT_FLOAT_EQ(view.Opaque[0].Distance, 10);
    EXPECT_FLOAT_EQ(view.Opaque[2].Distance, 30);
    EXPECT_FLOAT_EQ(view.Transparent[0].Distance, 35);
    EXPECT_FLOAT_EQ(view.Transparent[2].Distance, 15);
    EXPECT_EQ(view.Opaque[0].Material, &System().DefaultMaterial); // no material: the default grey
    EXPECT_EQ(view.Transparent[0].Material, &glass);
}

TEST_F(RenderSystemTest, EachMaterialSlotDrawsItsSubMesh) {
    AddCamera({0, 0, 0});
    Cube->SubMeshes = {{0, 12}, {12, 24}};
    engine::Material body, glass;
    auto& renderer = AddCube({0, 0, 5});
    renderer.SharedMaterials = {&body, &glass, &glass}; // the third slot repeats the last sub-mesh
    Frames(1);
    const auto& items = BackEnd.Views.at(0).Opaque;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Range, (engine::SubMesh{0, 12}));
    EXPECT_EQ(items[1].Range, (engine::SubMesh{12, 24}));
    EXPECT_EQ(items[2].Range, (engine::SubMesh{12, 24}));
}

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    engine::Camera& late = AddCamera({0, 0, 0});
    engine::Camera& early = AddCamera({0, 0, 0}, {0, 0, 1}, "Untagged");
    late.Depth = 5;
    early.Depth = -1;
    early.Viewport = {0.5f, 0, 0.5f, 1};
    Frames(1);
    ASSERT_EQ(BackEnd.Views.size(), 2u);
    EXPECT_EQ(BackEnd.Views[0].Viewport, glm::ivec4(640, 0, 640, 720));
    EXPECT_EQ(BackEnd.Views[1].Viewport, glm::ivec4(0, 0, 1280, 720));
}

TEST_F(RenderSystemTest, LightsInRangeOfTheViewNearestFirstAtMostTheLimit) {
    AddCamera({0, 0, 0});
    AddLight(engine::LightType::Directional, {0, 0, 0}).Intensity = 0.5f;
    engine::Light& sun = AddLight(engine::LightType::Directional, {0, 0, 0});
    sun.Intensity = 2;
    sun.Color = engine::Color{1, 0.5f, 0, 1};
    // Four more than the limit, the farthest made first.
    for (int i = engine::RenderSystem::MaxLocalLights + 3; i >= 0; --i) {
        AddLight(engine::LightType::Point, {0, 0, 5.f + 10.f * static_cast<float>(i)}, 2);
    }
    AddLight(engine::LightType::Spot, {0, 0, -50}, 5); // behind, out of reach
    Frames(1);
    const auto& view = BackEnd.Views.at(0);
    EXPECT_TRUE(view.HasSun);
    ASSERT_EQ(view.Lights.size(), static_cast<std::size_t>(engine::RenderSystem::MaxLocalLights));
    for (std::size_t i = 0; i < view.Lights.size(); ++i) {
        EXPECT_FLOAT_EQ(view.Lights[i].Position.z, 5.f + 10.f * static_cast<float>(i));
    }
}

// Each item carries one bit per view light whose range reaches its bounds, so a surface is
// shaded only by the lamps near it.
TEST_F(RenderSystemTest, EachItemIsMarkedWithTheLightsThatReachIt) {
    AddCamera({0, 5, -20});
    engine::MeshRenderer& near = AddCube({-10, 0, 0}); // a unit cube: x from -10.5 to -9.5
    engine::MeshRenderer& far = AddCube({10, 0, 0});
    engine::SceneObject& groundObject = AddCube({0, -1, 0}).GetObject();
    groundObject.GetTransform().SetLocalScale({60, 1, 60});
    struct Case {
        Vector3 Position;
        float Range;
        bool Near, Far, Ground;
    };
    const Case cases[] = {
        {{-12, 0, 0}, 1.6f, true, false, true}, // 1.5 m from the near cube's face
        {{-12, 0, 0}, 1.4f, false, false, true},
        {{12, 2, 0}, 2.6f, false, true, true},  // from the far cube's corner edge: sqrt(1.5^2 + 1.5^2) = 2.12
        {{0, 8, 0}, 8.4f, false, false, false}, // above everything: the ground's top is 8.5 m below
        {{0, 8, 0}, 8.6f, false, false, true},
    };
    std::vector<engine::Light*> lights;
    for (const Case& c : cases) lights.push_back(&AddLight(engine::LightType::Point, c.Position, c.Range));
    Frames(1);
    const auto& view = BackEnd.Views.at(0);
    ASSERT_EQ(view.Lights.size(), std::size(cases));
    auto maskOf = [&](const engine::MeshRenderer& renderer) {
        for (const engine::DrawItem& item : view.Opaque) {
            if (item.World == &renderer.GetTransform().LocalToWorldMatrix()) return item.LightMask;
        }
        ADD_FAILURE() << "not drawn";
        return 0u;
    };
    const engine::MeshRenderer& ground = *groundObject.GetComponent<engine::MeshRenderer>();
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        // The view orders its lights nearest first: find this case's light there.
        std::size_t index = view.Lights.size();
        for (std::size_t i = 0; i < view.Lights.size(); ++i) {
            if (view.Lights[i].Position == cases[c].Position && view.Lights[i].Range == cases[c].Range) index = i;
        }
        ASSERT_LT(index, view.Lights.size()) << c;
        const std::uint32_t bit = 1u << index;
        EXPECT_EQ((maskOf(near) & bit) != 0, cases[c].Near) << c;
        EXPECT_EQ((maskOf(far) & bit) != 0, cases[c].Far) << c;
        EXPECT_EQ((maskOf(ground) & bit) != 0, cases[c].Ground) << c;
    }
    // A spot reaches only what lies in its cone: ahead of it, not beside or behind it.
    for (engine::Light* light : lights) light->SetEnabled(false);
    engine::Light& spot = AddLight(engine::LightType::Spot, {0, 3, 0}, 6);
    spot.SpotAngle = 40;
    spot.GetTransform().SetRotation(engine::math::LookRotation({1, 0, 0}));
    engine::MeshRenderer& ahead = AddCube({4, 3, 0});
    engine::MeshRenderer& behind = AddCube({-2, 3, 0});
    engine::MeshRenderer& beside = AddCube({0, 3, 3});
    Frames(1);
    const auto& spotView = BackEnd.Views.at(0);
    ASSERT_EQ(spotView.Lights.size(), 1u);
    auto spotMask = [&](const engine::MeshRenderer& renderer) {
        for (const engine::DrawItem& item : spotView.Opaque) {
            if (item.World == &renderer.GetTransform().LocalToWorldMatrix()) return item.LightMask;
        }
        return 0u;
    };
    EXPECT_EQ(spotMask(ahead), 1u);
    EXPECT_EQ(spotMask(behind), 0u);
    EXPECT_EQ(spotMask(beside), 0u);
    spot.SetEnabled(false);

    // Without lights no item is marked.
    for (engine::Light* light : lights) light->SetEnabled(false);
    Frames(1);
    for (const engine::DrawItem& item : BackEnd.Views.at(0).Opaque) EXPECT_EQ(item.LightMask, 0u);
}

TEST_F(RenderSystemTest, SunShadowGathersCastersOnlyWhenTheSunCastsThem) {
    AddCamera({0, 2, -5});
    AddCube({0, 0.5f, 0});
    AddCube({0, 0.5f, 500}).CastShadows = false;
    engine::Light& sun = AddLight(engine::LightType::Directional, {0, 0, 0});
    sun.GetTransform().SetRotation(engine::math::LookRotation({0.3f, -1, 0.2f}));
    Frames(1);
    EXPECT_FALSE(BackEnd.Views.at(0).HasShadow);
    sun.Shadows = true;
    Frames(1);
    EXPECT_TRUE(BackEnd.Views.at(0).HasShadow);
    EXPECT_EQ(BackEnd.Views.at(0).Casters, 1);
    System().ShadowsEnabled = false;
    Frames(1);
    EXPECT_FALSE(BackEnd.Views.at(0).HasShadow);
    EXPECT_EQ(System().Stats().ShadowCasters, 0);
}

// A root with several renderers (a vehicle and its parts) is culled as a block first; what
// each part reports must be what the same cube reports standing alone.
TEST_F(RenderSystemTest, PartsOfOneRootAreSeenExactlyAsTheSameCubesAlone) {
    AddCamera({0, 0, 0});
    engine::SceneObject& vehicle = CurrentScene().CreateObject("Vehicle");
    const Vector3 offsets[] = {{0, 0, 0}, {2, 0, 0}, {-2, 0, 0}, {0, 1, 0}};
    std::vector<engine::MeshRenderer*> parts, alone;
    for (const Vector3& offset : offsets) {
        engine::SceneObject& part = CurrentScene().CreateObject("Part");
        part.GetTransform().SetParent(&vehicle.GetTransform(), false);
        part.GetTransform().SetLocalPosition(offset);
        part.AddComponent<engine::MeshFilter>().SharedMesh = Cube.get();
        parts.push_back(&part.AddComponent<engine::MeshRenderer>());
        alone.push_back(&AddCube(offset));
    }
    constexpr int Some = -1; // some parts but not all
    struct Case {
        Vector3 Position; // of the vehicle root
        float Yaw;        // degrees
        Vector3 Moved;    // where the last part sits relative to the root this frame
        int Visible;      // parts seen
    };
    const Case cases[] = {
        {{0, 0, 10}, 0, {0, 1, 0}, 4},        // ahead
        {{0, 0, -10}, 0, {0, 1, 0}, 0},       // behind: the whole block is skipped
        {{11, 0, 10}, 0, {0, 1, 0}, Some},    // across the right edge of the view
        {{0, 0, -1.5f}, 90, {0, 1, 0}, Some}, // turned, one part reaches past the camera
        {{40, 0, 10}, 0, {0, 1, 0}, 0},       // far to the right
        {{0, 0, -10}, 0, {0, 1, 0.4f}, 0},    // behind, a part moved a little
        {{0, 0, 10}, 0, {0, 1.3f, 0.2f}, 4},  // back in view in one frame
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const engine::Quaternion rotation = engine::math::Euler(Vector3(0, c.Yaw, 0));
        vehicle.GetTransform().SetPositionAndRotation(c.Position, rotation);
        parts.back()->GetTransform().SetLocalPosition(c.Moved);
        for (std::size_t k = 0; k < alone.size(); ++k) {
            const Vector3 local = k + 1 == alone.size() ? c.Moved : offsets[k];
            alone[k]->GetTransform().SetPositionAndRotation(c.Position + rotation * local, rotation);
        }
        Frames(1);
        int seen = 0;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            EXPECT_EQ(parts[k]->IsVisible(), alone[k]->IsVisible()) << "case " << i << ", part " << k;
            seen += parts[k]->IsVisible() ? 1 : 0;
        }
        if (c.Visible == Some) {
            EXPECT_GT(seen, 0) << "case " << i;
            EXPECT_LT(seen, 4) << "case " << i;
        } else {
            EXPECT_EQ(seen, c.Visible) << "case " << i;
        }
        EXPECT_EQ(System().Stats().VisibleRenderers, 2 * seen) << "case " << i;
    }
    // A part knocked off becomes a root of its own and is culled on its own from then on.
    vehicle.GetTransform().SetPosition({0, 0, -10});
    parts[1]->GetTransform().SetParent(nullptr, true);
    parts[1]->GetTransform().SetPosition({0, 0, 10});
    Frames(1);
    EXPECT_TRUE(parts[1]->IsVisible());
    EXPECT_FALSE(parts[0]->IsVisible());
}

TEST_F(RenderSystemTest, EffectsSimulateUnseenButArePackedOnlyWhenSeen) {
    AddCamera({0, 0, 0});
    engine::SceneObject& object = CurrentScene().CreateObject("Smoke");
    object.GetTransform().SetPosition({0, 0, -20}); // behind the camera
    auto& smoke = object.AddComponent<engine::ParticleSystem>();
    smoke.StartSpeed = 0.f;
    smoke.Shape.Radius = 0;
    Frames(10);
    EXPECT_GT(smoke.ParticleCount(), 0);
    EXPECT_FALSE(smoke.IsVisible());
    EXPECT_EQ(System().Stats().ParticlesDrawn, 0);
    object.GetTransform().SetPosition({0, 0, 20});
    smoke.Clear();
    Frames(10);
    EXPECT_TRUE(smoke.IsVisible());
    EXPECT_EQ(System().Stats().ParticlesDrawn, smoke.ParticleCount());
    EXPECT_EQ(BackEnd.Views.at(0).Particles, smoke.ParticleCount());
}

} // namespace

namespace {

// The drawn item of `renderer` in `items`, or null.
const engine::DrawItem* ItemOf(const std::vector<engine::DrawItem>& items, const engine::MeshRenderer& renderer) {
    for (const engine::DrawItem& item : items) {
        if (item.World == &renderer.GetTransform().LocalToWorldMatrix()) return &item;
    }
    return nullptr;
}

} // namespace

// A mesh with two coarser levels (1 cm and 5 cm off) is drawn at the coarsest whose error
// stays within the quality level's pixels on screen, measured from its nearest point; the
// shadow map takes the coarsest within half its texel; without levels everything is whole.
TEST_F(RenderSystemTest, EachRendererDrawsTheLevelItsSizeOnScreenAllows) {
    Cube->Lods.push_back({0.01f, {Cube->Triangles.begin(), Cube->Triangles.begin() + 18}, {}});
    Cube->Lods.push_back({0.05f, {Cube->Triangles.begin(), Cube->Triangles.begin() + 6}, {}});
    ASSERT_EQ(engine::QualitySettings::Current().LodPixelError, 1.f);
    AddCamera({0, 0, 0});
    engine::Light& sun = AddLight(engine::LightType::Directional, {0, 0, 0});
    sun.GetTransform().SetRotation(engine::math::LookRotation({0.3f, -1, 0.2f}));
    sun.Shadows = true;
    // 60 degrees over 720 pixels: 624 pixels a metre at 1 m; 1 cm is a pixel from 6.2 m on,
    // 5 cm from 31 m on (the cube's near face is 0.5 m nearer than its centre).
    struct Case {
        float Distance; // m to the cube's centre
        int Level;
    };
    const Case cases[] = {{3.f, 0}, {6.f, 0}, {7.5f, 1}, {30.f, 1}, {33.f, 2}, {50.f, 2}};
    std::vector<engine::MeshRenderer*> renderers;
    for (const Case& c : cases) renderers.push_back(&AddCube({0, 0, c.Distance}));
    Frames(1);
    const auto& view = BackEnd.Views.at(0);
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        const engine::DrawItem* item = ItemOf(view.Opaque, *renderers[i]);
        ASSERT_NE(item, nullptr) << cases[i].Distance << " m";
        EXPECT_EQ(item->Range, Cube->GetSubMesh(0, cases[i].Level)) << cases[i].Distance << " m";
        // The default shadow map's texels are about 15 cm: even the 5 cm level is fine for it.
        const engine::DrawItem* caster = ItemOf(view.CasterItems, *renderers[i]);
        ASSERT_NE(caster, nullptr) << cases[i].Distance << " m";
        EXPECT_EQ(caster->Range, Cube->GetSubMesh(0, 2)) << cases[i].Distance << " m";
    }
    EXPECT_EQ(System().Stats().CoarseRenderers, 4);
    const auto expectWhole = [&](const char* when) {
        for (std::size_t i = 0; i < renderers.size(); ++i) {
            EXPECT_EQ(ItemOf(BackEnd.Views.at(0).Opaque, *renderers[i])->Range, Cube->GetSubMesh(0)) << when;
            EXPECT_EQ(ItemOf(BackEnd.Views.at(0).CasterItems, *renderers[i])->Range, Cube->GetSubMesh(0)) << when;
        }
    };
    System().LevelsOfDetail = false;
    Frames(1);
    expectWhole("levels switched off");
    // A dent writes the vertices: the mesh, and any copy of it, is drawn whole from then on.
    System().LevelsOfDetail = true;
    EXPECT_TRUE(Cube->LevelsApply());
    Cube->MarkChanged();
    EXPECT_FALSE(Cube->LevelsApply());
    EXPECT_FALSE(Cube->Clone()->LevelsApply());
    Frames(1);
    expectWhole("after a dent");
}

// Renderers fewer than SmallObjectPixels across are neither drawn nor seen; those under
// SmallCasterPixels cast no shadow; a threshold of 0 keeps everything.
TEST_F(RenderSystemTest, SmallThingsAreLeftOutOfTheViewAndTheShadow) {
    AddCamera({0, 0, 0});
    engine::Light& sun = AddLight(engine::LightType::Directional, {0, 0, 0});
    sun.GetTransform().SetRotation(engine::math::LookRotation({0.3f, -1, 0.2f}));
    sun.Shadows = true;
    // A 5 cm cube: 2 x 4.3 cm across its bounds, 54 pixels at 1 m.
    struct Case {
        float Distance; // m
        bool Drawn;     // at least 3 pixels
        bool Casts;     // at least 10 pixels
    };
    const Case cases[] = {{2.f, true, true}, {5.f, true, true}, {8.f, true, false}, {17.f, true, false},
                          {19.f, false, false}, {40.f, false, false}};
    std::vector<engine::MeshRenderer*> renderers;
    for (const Case& c : cases) {
        renderers.push_back(&AddCube({0, 0, c.Distance}));
        renderers.back()->GetTransform().SetLocalScale(Vector3(0.05f));
    }
    engine::MeshRenderer& large = AddCube({0, 0, 40}); // a metre cube at 40 m: 27 pixels across its bounds
    Frames(1);
    const auto& view = BackEnd.Views.at(0);
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        EXPECT_EQ(ItemOf(view.Opaque, *renderers[i]) != nullptr, cases[i].Drawn) << cases[i].Distance << " m";
        EXPECT_EQ(renderers[i]->IsVisible(), cases[i].Drawn) << cases[i].Distance << " m";
        EXPECT_EQ(ItemOf(view.CasterItems, *renderers[i]) != nullptr, cases[i].Casts) << cases[i].Distance << " m";
    }
    EXPECT_NE(ItemOf(view.Opaque, large), nullptr);
    EXPECT_NE(ItemOf(view.CasterItems, large), nullptr);
    EXPECT_EQ(System().Stats().SmallCulled, 2);
    System().SmallObjectPixels = 0;
    System().SmallCasterPixels = 0;
    Frames(1);
    for (const engine::MeshRenderer* renderer : renderers) {
        EXPECT_NE(ItemOf(BackEnd.Views.at(0).Opaque, *renderer), nullptr);
        EXPECT_NE(ItemOf(BackEnd.Views.at(0).CasterItems, *renderer), nullptr);
    }
}
