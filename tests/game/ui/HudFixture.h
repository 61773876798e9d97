#pragma once
// The content cars on a runway with a small HUD loaded from a scene document, every element
// a plain object below one canvas, with round settings:
//   needle 120 degrees at 0 rpm to -120 at MaxRPM, rpm fill 0.1 to 0.9, turbo needle 0 to -90,
//   boost fill 0.2 to 1, wheel icons 20 units out, dial ticks 100 and numbers 80 units out; rpm colours low blue, medium yellow, high
//   red; part colours full green, high-health yellow, low-health red, dead grey.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/data/SceneSerializer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/CarStateUI.h"
#include "tests/game/player/PlayerFixture.h"

namespace hudtest {

inline constexpr const char* HudScene = R"({"type": "Scene", "objects": [
  {"name": "HUD", "components": [
    {"type": "Canvas"},
    {"type": "CarStateUI",
     "CurrentSpeedText": "#HUD/Speed", "CurrentGearText": "#HUD/Gear", "MeasurementUnits": "#HUD/Unit",
     "GearCircleImage": "#HUD/Ring", "ArrowImage": "#HUD/Needle Pivot/Needle",
     "ArrowRotateTransform": "#HUD/Needle Pivot", "ZeroRpmArrowAngle": 120, "MaxRpmArrowAnle": -120,
     "FillTachometrImage": "#HUD/Rpm Fill", "ZeroRpmFill": 0.1, "MaxRpmFill": 0.9,
     "MajorTickTemplate": "#HUD/Dial/Major Tick", "MinorTickTemplate": "#HUD/Dial/Minor Tick",
     "RpmNumberTemplate": "#HUD/Dial/Number", "TickRadius": 100, "NumberRadius": 80,
     "MediumBandImage": "#HUD/Medium Band", "RedBandImage": "#HUD/Red Band",
     "LowRpmColor": [0, 0, 1, 1], "MediumRpmColor": [1, 1, 0, 1], "HighRpmColor": [1, 0, 0, 1],
     "TurboStateGO": "#HUD/Turbo", "TurboArrowTransform": "#HUD/Turbo/Turbo Pivot",
     "BoostStateGO": "#HUD/Boost", "BoostFillImage": "#HUD/Boost/Boost Fill",
     "ZeroBoostFillAmount": 0.2, "MaxBoostFillAmount": 1,
     "ABSIcon": "#HUD/Lamps/ABS", "TCSIcon": "#HUD/Lamps/TCS", "HandbrakeIcon": "#HUD/Lamps/Handbrake",
     "WheelImageRef": "#HUD/Diagram/Wheel", "EngineImage": "#HUD/Diagram/Engine",
     "FullHPPartColor": [0, 1, 0, 1], "HightHPPartColor": [1, 1, 0, 1], "LowHPPartColor": [1, 0, 0, 1],
     "DeadPartColor": [0.2, 0.2, 0.2, 1]}],
   "children": [
     {"name": "Speed", "components": [{"type": "Text", "Text": "0"}]},
     {"name": "Gear", "components": [{"type": "Text", "Text": "N", "Color": [0, 0, 1, 1]}]},
     {"name": "Unit", "components": [{"type": "Text"}]},
     {"name": "Ring", "components": [{"type": "Image", "Color": [0, 0, 1, 1]}]},
     {"name": "Needle Pivot", "components": [{"type": "RectTransform"}], "children": [
       {"name": "Needle", "components": [{"type": "Image", "Color": [0, 0, 1, 1]}]}]},
     {"name": "Rpm Fill", "components": [{"type": "Image", "Type": "Filled", "FillAmount": 0}]},
     {"name": "Dial", "components": [{"type": "RectTransform", "SizeDelta": [0, 0]}], "children": [
       {"name": "Major Tick", "components": [{"type": "RectTransform", "SizeDelta": [4, 15]}, {"type": "Image"}]},
       {"name": "Minor Tick", "components": [{"type": "RectTransform", "SizeDelta": [2, 8]}, {"type": "Image"}]},
       {"name": "Number", "components": [{"type": "Text", "Text": "?"}]}]},
     {"name": "Medium Band", "components": [{"type": "Image"}]},
     {"name": "Red Band", "components": [{"type": "Image"}]},
     {"name": "Turbo", "components": [{"type": "RectTransform"}], "children": [
       {"name": "Turbo Pivot", "components": [{"type": "RectTransform"}]}]},
     {"name": "Boost", "components": [{"type": "RectTransform"}], "children": [
       {"name": "Boost Fill", "components": [{"type": "Image", "Type": "Filled", "Method": "Horizontal"}]}]},
     {"name": "Lamps", "components": [{"type": "RectTransform"}], "children": [
       {"name": "ABS", "components": [{"type": "Image", "Color": [1, 0.5, 0, 1]}]},
       {"name": "TCS", "components": [{"type": "Image", "Color": [1, 0.5, 0, 1]}]},
       {"name": "Handbrake", "components": [{"type": "Image", "Color": [1, 0, 0, 1]}]}]},
     {"name": "Diagram", "components": [{"type": "RectTransform", "SizeDelta": [0, 0]}], "children": [
       {"name": "Wheel", "components": [{"type": "Image", "Color": [1, 1, 1, 1]}]},
       {"name": "Engine", "components": [{"type": "Image", "Color": [1, 1, 1, 1]}]}]}
   ]}
]})";

class HudFixture : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        Runway();
    }

    // Loads the HUD; nothing is bound yet.
    game::CarStateUI& LoadHud() {
        const engine::Json document = engine::Json::parse(HudScene);
        engine::LoadContext context("tests/Hud");
        EXPECT_TRUE(engine::SceneSerializer::LoadSceneJson(CurrentScene(), document, context));
        _Hud = CurrentScene().Find("HUD")->GetComponent<game::CarStateUI>();
        return *_Hud;
    }
    game::CarStateUI& Hud() { return *_Hud; }
    // Nullable look-up of a HUD object by its path below the HUD.
    engine::SceneObject* FindInHud(const std::string& path) {
        engine::Transform* found = _Hud->GetTransform().Find(path);
        return found != nullptr ? &found->GetObject() : nullptr;
    }
    engine::SceneObject& Object(const std::string& path) {
        engine::Transform* found = _Hud->GetTransform().Find(path); // inactive ones too
        EXPECT_NE(found, nullptr) << path;
        return found->GetObject();
    }
    engine::Image& ImageAt(const std::string& path) { return *Object(path).GetComponent<engine::Image>(); }
    engine::Text& TextAt(const std::string& path) { return *Object(path).GetComponent<engine::Text>(); }
    // The signed angle of a pivot's local rotation about its local z axis, in degrees.
    static float ZAngle(const engine::Transform& pivot) {
        const engine::Vector3 right = engine::math::Right(pivot.LocalRotation());
        return engine::math::Rad2Deg * std::atan2(right.y, right.x);
    }
    // The content car, held still: its own step is switched off so the test's values for
    // rpm, gear, turbo and the rest stay as written while the HUD's frames run.
    game::CarController& HeldCar(std::vector<game::ScriptedControlEntry> entries = {}) {
        game::CarController& car = SpawnCar(std::move(entries));
        Frames(1, Step);
        car.SetEnabled(false);
        return car;
    }

private:
    game::CarStateUI* _Hud = nullptr;
};

inline void ExpectColor(const engine::Color& actual, const engine::Color& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

} // namespace hudtest
