/*
 * Checks that UI components work when they come from scene JSON instead of code: they load with
 * their values, react to clicks, survive cloning, and report bad values without stopping the load.
 * The fixture registers the component types, Load reads one menu scene used by most tests, and
 * Click plays a press and a release on it. The canvas reference of 400 x 300 on the 800 x 600
 * screen gives a scale of 2, which the expected rectangles include.
 */
#include "engine/ui/UiTypes.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/data/Instantiate.h"
#include "engine/data/SceneSerializer.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "tests/engine/ui/UiFixture.h"

namespace engine {
namespace {

// Plays the part of game code called from a button. It publishes LoadLevel by name through
// Reflect, so that JSON can bind to it, and keeps each argument it receives.
class LevelMenu : public Component {
public:
    std::vector<int> Levels;
    void LoadLevel(int level) { Levels.push_back(level); }
    template <class Builder>
    static void Reflect(Builder& type) {
        type.Method("LoadLevel", &LevelMenu::LoadLevel);
    }
};

class UiTypesTest : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        RegisterUiTypes();
        // SetUp runs before every test, but the static's initialiser runs once per program, so
        // LevelMenu is registered a single time.
        static const bool registered = [] {
            TypeRegistry::RegisterComponent<LevelMenu>("LevelMenu");
            return true;
        }();
        (void)registered;
    }
    void Load() {
        // References are written as an object path and a component type. The button's target lies
        // outside the canvas and the dropdown's caption inside it, a difference the cloning test
        // depends on.
        const Json scene = Json::parse(R"({"type": "Scene", "objects": [
          {"name": "Menu", "components": [{"type": "LevelMenu"}]},
          {"name": "Canvas", "components": [
             {"type": "RectTransform"},
             {"type": "Canvas", "ReferenceResolution": [400, 300], "SortOrder": 2}],
           "children": [
             {"name": "Play", "components": [
                {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [0, 0], "Pivot": [0, 0],
                 "AnchoredPosition": [10, 10], "SizeDelta": [100, 50]},
                {"type": "Image", "Color": [1, 0, 0, 1], "Type": "Filled", "Method": "Horizontal", "FillAmount": 0.5},
                {"type": "Button", "Calls": [{"Target": "#Menu:LevelMenu", "Method": "LoadLevel",
                                              "Argument": 3, "HasArgument": true}]}]},
             {"name": "Title", "components": [
                {"type": "Text", "Text": "Wheelhouse", "FontSize": 30, "Horizontal": "Center", "Vertical": "Middle"}]},
             {"name": "Split", "components": [
                {"type": "Image", "RaycastTarget": false},
                {"type": "Dropdown", "Options": ["One", "Two"], "Value": 1, "CaptionText": "#Canvas/Title:Text"}]}
           ]}
        ]})");
        LoadContext context("scenes/Menu");
        ASSERT_TRUE(SceneSerializer::LoadSceneJson(CurrentScene(), scene, context));
    }
    // The press and the release are processed separately, like two frames, and at the same spot,
    // so no drag begins.
    void Click(Vector2 at) {
        Ui().SetPointer(UiSystem::MousePointerId, at, true);
        Ui().ProcessPointers();
        Ui().SetPointer(UiSystem::MousePointerId, at, false);
        Ui().ProcessPointers();
    }
};

TEST_F(UiTypesTest, AUiLoadsFromAScene) {
    Load();
    EXPECT_EQ(Logged.Errors(), 0);
    const SceneObject& play = *CurrentScene().Find("Canvas/Play");
    // The corner (10, 10) doubles to (20, 20), and the size (100, 50) doubles to (200, 100), which
    // puts the far corner at (220, 120).
    EXPECT_EQ(play.GetComponent<RectTransform>()->ScreenRect(), (UiRect{{20, 20}, {220, 120}})) << "scale 2";
    const Image& image = *play.GetComponent<Image>();
    EXPECT_EQ(image.Type, ImageType::Filled);
    EXPECT_EQ(image.Method, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(image.FillAmount, 0.5f);
    const Text& title = *CurrentScene().Find("Canvas/Title")->GetComponent<Text>();
    EXPECT_EQ(title.Horizontal, HorizontalAlignment::Center);
    // The title's own text in the JSON is "Wheelhouse"; the dropdown replaces it with the option
    // at index 1.
    EXPECT_EQ(title.GetText(), "Two") << "the dropdown's caption";
    EXPECT_FALSE(CurrentScene().Find("Canvas/Split")->GetComponent<Image>()->RaycastTarget);
    EXPECT_EQ(CurrentScene().Find("Canvas/Split")->GetComponent<Dropdown>()->Value(), 1);
    EXPECT_EQ(CurrentScene().Find("Canvas")->GetComponent<Canvas>()->SortOrder, 2);
}

TEST_F(UiTypesTest, DesignerBoundCallsRunOnClick) {
    Load();
    // In screen pixels, inside the Play button's rectangle. The 3 expected below is the argument
    // stored in the scene.
    Click({100, 70});
    const auto& menu = *CurrentScene().Find("Menu")->GetComponent<LevelMenu>();
    EXPECT_EQ(menu.Levels, (std::vector<int>{3}));
}

TEST_F(UiTypesTest, ClonesKeepLayoutAndOutsideTargets) {
    Load();
    const SceneObject& canvas = *CurrentScene().Find("Canvas");
    // Copies the canvas and its children but not Menu, so the button in the clone must still call
    // the original LevelMenu.
    SceneObject* clone = Instantiate(&canvas);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Ui().Canvases().size(), 2u);
    const auto* play = clone->GetTransform().Find("Play")->GetObject().GetComponent<RectTransform>();
    EXPECT_EQ(play->ScreenRect(), (UiRect{{20, 20}, {220, 120}}));
    const auto* button = play->GetComponent<Button>();
    ASSERT_EQ(button->Calls.size(), 1u);
    EXPECT_EQ(button->Calls[0].Target.Get(), CurrentScene().Find("Menu")->GetComponent<LevelMenu>());
    const auto* dropdown = clone->GetTransform().Find("Split")->GetObject().GetComponent<Dropdown>();
    EXPECT_EQ(dropdown->CaptionText.Get(), clone->GetTransform().Find("Title")->GetObject().GetComponent<Text>())
        << "references inside the clone point into it";
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(UiTypesTest, WrongValuesAreReportedAndLoadingGoesOn) {
    // "Spiral" is no fill method, and the valid FillAmount comes after it to show that the rest of
    // the component is still read.
    const Json scene = Json::parse(R"({"type": "Scene", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Gauge", "components": [{"type": "Image", "Method": "Spiral", "FillAmount": 0.25}]}]}]})");
    LoadContext context("scenes/Hud");
    ASSERT_TRUE(SceneSerializer::LoadSceneJson(CurrentScene(), scene, context));
    // The message starts with the name given to the load context, followed by the path to the
    // value inside the JSON, and must be logged exactly once.
    EXPECT_EQ(Logged.Count(LogLevel::Error,
                           "scenes/Hud: /objects/0/children/0/components/0/Method: unknown value 'Spiral' "
                           "(expected one of: Horizontal, Vertical, Radial360)"),
              1);
    const Image& gauge = *CurrentScene().Find("Canvas/Gauge")->GetComponent<Image>();
    EXPECT_FLOAT_EQ(gauge.FillAmount, 0.25f);
    // The JSON lists no RectTransform for the gauge, yet the image must have one.
    EXPECT_NE(gauge.GetRectTransform(), nullptr) << "added at creation";
}

} // namespace
} // namespace engine
