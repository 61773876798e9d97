/*
 * Checks how quality levels are read from a settings file, how out-of-range values are corrected
 * and reported, and how the chosen level reaches rendering and particle emission. The loading
 * tests write a JSON file into temporary content and then query QualitySettings, with no explicit
 * load call in between. The rendering tests set levels directly, run a frame and read what a
 * recording back end was given. The levels are static state shared by the tests, so the fixture
 * resets them before and after each one.
 */
#include "engine/render/QualitySettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackEnd.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTypes.h"
#include "tests/fixtures/RuntimeFixture.h"
#include "tests/game/core/TempContent.h"

namespace {

using engine::QualityLevel;
using engine::QualitySettings;

// What the back end is asked for: the frame's scale, samples and reflection size, and each
// view's shadow.
class QualityBackEnd : public engine::NullRenderBackEnd {
public:
    void BeginFrame(const engine::RenderFrame& frame) override {
        NullRenderBackEnd::BeginFrame(frame);
        Scale = frame.RenderScale;
        Samples = frame.MsaaSamples;
        ReflectionSize = frame.ReflectionSize;
        // Cleared at the start of each frame, since DrawView writes them only when a shadow
        // exists. Without this, a level with no shadow would still show the previous frame's
        // values.
        ShadowResolution = ShadowFilter = -1;
    }
    void DrawView(const engine::RenderView& view) override {
        NullRenderBackEnd::DrawView(view);
        // The comma joins both assignments into one statement, so the if guards the two of them.
        if (view.Shadow != nullptr) ShadowResolution = view.Shadow->Resolution, ShadowFilter = view.Shadow->Filter;
    }
    float Scale = 0;
    int Samples = -1, ReflectionSize = -1;
    int ShadowResolution = -1; // -1: no shadow in the last frame
    int ShadowFilter = -1;
};

class QualitySettingsTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterRenderTypes();
        // Forgets levels left by earlier tests, so that each test begins from its own file or its
        // own SetLevels call.
        QualitySettings::Reset();
    }
    void TearDown() override {
        // Resetting here as well keeps this test's levels from leaking into other suites in the
        // same process.
        QualitySettings::Reset();
        RuntimeFixture::TearDown();
    }
    // A box in a shadow-casting sun, seen by a camera, drawn through `backEnd`; the box's mesh
    // lives as long as the returned pointer.
    std::unique_ptr<engine::Mesh> DrawBoxInTheSun(engine::RenderBackEnd& backEnd) {
        CurrentScene().Service<engine::RenderSystem>().SetBackEnd(&backEnd);
        std::unique_ptr<engine::Mesh> cube = engine::MeshBuilder::Box();
        engine::SceneObject& box = CurrentScene().CreateObject("Box");
        // The filter is given a plain pointer and does not keep the mesh alive. The caller has to
        // hold the returned pointer until its last frame has been drawn.
        box.AddComponent<engine::MeshFilter>().SharedMesh = cube.get();
        box.AddComponent<engine::MeshRenderer>();
        engine::SceneObject& sun = CurrentScene().CreateObject("Sun");
        sun.GetTransform().SetRotation(engine::math::LookRotation({0.3f, -1, 0.2f}));
        auto& light = sun.AddComponent<engine::Light>();
        light.Type = engine::LightType::Directional;
        light.Shadows = true;
        engine::SceneObject& eye = CurrentScene().CreateObject("Camera");
        // From 5 m back and 2 m up, looking along +Z, the box at the origin is inside the view, so
        // there is something to draw and to cast a shadow.
        eye.GetTransform().SetPosition({0, 2, -5});
        eye.AddComponent<engine::Camera>();
        return cube;
    }
    // Fills in only the five values given. The other fields, such as ShadowFilter and MsaaSamples,
    // keep the defaults of QualityLevel.
    static QualityLevel Level(const char* name, int shadow, float distance, float particles, float scale) {
        QualityLevel level;
        level.Name = name;
        level.ShadowResolution = shadow;
        level.ShadowDistance = distance;
        level.ParticleShare = particles;
        level.RenderScale = scale;
        return level;
    }
};

TEST_F(QualitySettingsTest, LevelsComeFromTheContentFileAndStartAtTheDefault) {
    gametest::TempContent content;
    content.Write("settings/QualitySettings", R"({"type": "QualitySettings", "DefaultLevel": 1, "Levels": [
        {"Name": "Low", "ShadowResolution": 0, "ParticleShare": 0.25, "RenderScale": 0.5},
        {"Name": "High"}, {"Name": "Ultra", "ShadowResolution": 2048, "ShadowDistance": 150}]})");
    ASSERT_EQ(QualitySettings::LevelCount(), 3);
    EXPECT_EQ(QualitySettings::LevelName(0), "Low");
    EXPECT_EQ(QualitySettings::CurrentLevel(), 1);
    EXPECT_EQ(QualitySettings::Current().Name, "High");
    struct Case {
        int Asked, Selected;
    };
    // Requests outside the list go to the nearest end: 7 selects level 2 and -1 selects level 0.
    for (const Case c : {Case{2, 2}, Case{0, 0}, Case{7, 2}, Case{-1, 0}}) {
        QualitySettings::SetLevel(c.Asked);
        EXPECT_EQ(QualitySettings::CurrentLevel(), c.Selected) << c.Asked;
    }
    // StartLevel still reports the file's DefaultLevel after the SetLevel calls above, so it is
    // separate from the current level.
    EXPECT_EQ(QualitySettings::StartLevel(), 1);
    // Asking for a level that does not exist is corrected quietly, unlike a bad value in the file,
    // which is logged.
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(QualitySettingsTest, WithoutAFileThereIsOneLevelThatCostsWhatAFrameAlwaysCost) {
    gametest::TempContent content;
    // Nothing was written to the content, so the single level must come from built-in values.
    ASSERT_EQ(QualitySettings::LevelCount(), 1);
    const QualityLevel& level = QualitySettings::Current();
    EXPECT_EQ(level.Name, "Default");
    EXPECT_EQ(level.ShadowResolution, 1024);
    EXPECT_FLOAT_EQ(level.ShadowDistance, 60);
    EXPECT_FLOAT_EQ(level.ParticleShare, 1);
    EXPECT_FLOAT_EQ(level.RenderScale, 1);
}

TEST_F(QualitySettingsTest, ValuesOutOfRangeAreNamedAndClamped) {
    gametest::TempContent content;
    content.Write("settings/QualitySettings", R"({"type": "QualitySettings", "DefaultLevel": 5, "Levels": [
        {"Name": "Odd", "ShadowResolution": 8, "ShadowDistance": 0, "ParticleShare": 2, "RenderScale": 0.1}]})");
    ASSERT_EQ(QualitySettings::LevelCount(), 1);
    const QualityLevel& level = QualitySettings::Current();
    EXPECT_EQ(level.ShadowResolution, 64);
    EXPECT_FLOAT_EQ(level.ShadowDistance, 1);
    EXPECT_FLOAT_EQ(level.ParticleShare, 1);
    EXPECT_FLOAT_EQ(level.RenderScale, 0.25f);
    // One error for each of the four bad fields of the level and one for DefaultLevel, which names
    // level 5 in a list of one.
    EXPECT_EQ(Logged.Errors(), 5);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error,
                                     "settings/QualitySettings: /Levels/0/ShadowResolution: 8 is outside 64..4096; using 64"),
              1);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, "/DefaultLevel: 5 is not a level (0..0); using 0"), 1);
}

TEST_F(QualitySettingsTest, FilterSamplesAndReflectionSizeLoadAndAreClampedIntoTheirRanges) {
    gametest::TempContent content;
    content.Write("settings/QualitySettings", R"({"type": "QualitySettings", "Levels": [
        {"Name": "Plain", "ShadowFilter": 1, "MsaaSamples": 0, "ReflectionSize": 0},
        {"Name": "Fine", "ShadowFilter": 12, "MsaaSamples": 4, "ReflectionSize": 256},
        {"Name": "Odd", "ShadowFilter": 40, "MsaaSamples": 16, "ReflectionSize": 2}]})");
    ASSERT_EQ(QualitySettings::LevelCount(), 3);
    struct Case {
        int Level, Filter, Samples, Reflection;
    };
    // The first row shows that a ReflectionSize of 0 is kept as it is, although the permitted
    // range starts at 8. A size of 2 in the last row is raised to 8.
    for (const Case c : {Case{0, 1, 0, 0}, Case{1, 12, 4, 256}, Case{2, 16, 8, 8}}) {
        const QualityLevel& level = QualitySettings::All()[static_cast<std::size_t>(c.Level)];
        EXPECT_EQ(level.ShadowFilter, c.Filter) << level.Name;
        EXPECT_EQ(level.MsaaSamples, c.Samples) << level.Name;
        EXPECT_EQ(level.ReflectionSize, c.Reflection) << level.Name;
    }
    // The three errors come from the last level alone. The zeros in the first level are valid and
    // must not be reported.
    EXPECT_EQ(Logged.Errors(), 3);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error,
                                     "settings/QualitySettings: /Levels/2/ShadowFilter: 40 is outside 1..16; using 16"),
              1);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, "/Levels/2/MsaaSamples: 16 is outside 0..8; using 8"), 1);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, "/Levels/2/ReflectionSize: 2 is outside 8..512; using 8"),
              1);
}

TEST_F(QualitySettingsTest, LevelOfDetailPixelsLoadAndAreClampedIntoTheirRange) {
    gametest::TempContent content;
    content.Write("settings/QualitySettings", R"({"type": "QualitySettings", "Levels": [
        {"Name": "Whole", "LodPixelError": 0}, {"Name": "Coarse", "LodPixelError": 4},
        {"Name": "Below", "LodPixelError": -1}, {"Name": "Above", "LodPixelError": 100}, {"Name": "Unset"}]})");
    ASSERT_EQ(QualitySettings::LevelCount(), 5);
    // The level that leaves the field out is compared with a default-constructed QualityLevel, so
    // changing that default does not break the test.
    const float expected[] = {0.f, 4.f, 0.f, 16.f, QualityLevel{}.LodPixelError};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(QualitySettings::All()[i].LodPixelError, expected[i]) << QualitySettings::All()[i].Name;
    }
    // Only -1 and 100 are reported. 0 is the lower end of the range and passes without a message.
    EXPECT_EQ(Logged.Errors(), 2);
    EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error,
                                     "settings/QualitySettings: /Levels/3/LodPixelError: 100 is outside 0..16; using 16"),
              1);
}

TEST_F(QualitySettingsTest, TheRenderSystemTakesTheShadowAndScaleOfTheCurrentLevel) {
    QualityBackEnd backEnd;
    const std::unique_ptr<engine::Mesh> cube = DrawBoxInTheSun(backEnd);

    // The second argument is the index of the level to start with.
    QualitySettings::SetLevels({Level("Low", 0, 30, 0.25f, 0.5f), Level("Medium", 512, 40, 0.5f, 0.75f),
                                Level("Ultra", 2048, 120, 1, 1)},
                               0);
    struct Case {
        int Level;
        int Shadow; // -1: none
        float Scale;
    };
    // A shadow resolution of 0 means that no shadow is handed over at all, which the back end
    // shows as -1, rather than a shadow of size 0.
    for (const Case c : {Case{0, -1, 0.5f}, Case{1, 512, 0.75f}, Case{2, 2048, 1.f}}) {
        QualitySettings::SetLevel(c.Level);
        // The back end learns of the new level only when a frame is rendered, so one has to run
        // after each SetLevel.
        Frames(1);
        EXPECT_EQ(backEnd.ShadowResolution, c.Shadow) << c.Level;
        EXPECT_FLOAT_EQ(backEnd.Scale, c.Scale) << c.Level;
    }
}

TEST_F(QualitySettingsTest, TheRenderSystemPassesTheFilterSamplesAndReflectionSizeOfTheCurrentLevel) {
    QualityBackEnd backEnd;
    const std::unique_ptr<engine::Mesh> cube = DrawBoxInTheSun(backEnd);
    struct Case {
        int Filter, Samples, Reflection;
    };
    const Case cases[] = {{1, 0, 32}, {4, 2, 64}, {12, 4, 256}};
    std::vector<QualityLevel> levels;
    for (const Case& c : cases) {
        // The shadow stays on at 1024 in each level, because the filter travels with the view's
        // shadow and could not be observed without one.
        QualityLevel level = Level("Level", 1024, 60, 1, 1);
        level.ShadowFilter = c.Filter, level.MsaaSamples = c.Samples, level.ReflectionSize = c.Reflection;
        levels.push_back(level);
    }
    QualitySettings::SetLevels(levels, 0);
    for (int i = 0; i < 3; ++i) {
        QualitySettings::SetLevel(i);
        Frames(1);
        EXPECT_EQ(backEnd.ShadowFilter, cases[i].Filter) << i;
        EXPECT_EQ(backEnd.Samples, cases[i].Samples) << i;
        EXPECT_EQ(backEnd.ReflectionSize, cases[i].Reflection) << i;
    }
}

TEST_F(QualitySettingsTest, TheParticleShareThinsEveryKindOfEmissionEvenly) {
    engine::SceneObject& object = CurrentScene().CreateObject("Smoke");
    auto& smoke = object.AddComponent<engine::ParticleSystem>();
    smoke.Stop(false, true);
    smoke.StartLifetime = 100.f;
    smoke.EmissionRateOverTime = 100;
    smoke.Bursts = {{0.f, 40}};
    struct Case {
        float Share;
        int FromRateAndBurst; // one second of 100 per second and a burst of 40
        int FromEmit;         // Emit(20)
    };
    // The share scales rate, bursts and Emit alike: at 0.25, (100 + 40) * 0.25 = 35 from one
    // second of play and 20 * 0.25 = 5 from Emit. At 0 nothing comes out, even when emitting by
    // hand.
    for (const Case c : {Case{1, 140, 20}, Case{0.5f, 70, 10}, Case{0.25f, 35, 5}, Case{0, 0, 0}}) {
        QualitySettings::SetLevels({Level("Only", 1024, 60, c.Share, 1)}, 0);
        // Removes the particles that Emit left in the previous round. The system is stopped at
        // this point, so Play starts again at time 0 and the burst fires anew.
        smoke.Clear();
        smoke.Play();
        Frames(50);
        EXPECT_EQ(smoke.ParticleCount(), c.FromRateAndBurst) << c.Share;
        // Empties the system before Emit, so that the second count holds only the particles
        // emitted by hand.
        smoke.Stop(false, true);
        smoke.Emit(20);
        EXPECT_EQ(smoke.ParticleCount(), c.FromEmit) << c.Share;
    }
}

} // namespace
