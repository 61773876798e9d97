#include "game/ui/CarStateUI.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Telemetry.h"
#include "engine/data/Instantiate.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/core/B.h"
#include "game/core/Wheel.h"
#include "game/damage/DamageableObject.h"
#include "game/player/PlayerController.h"
#include "tests/game/ui/HudFixture.h"

namespace {

using engine::Color;
using engine::Vector3;
using game::CarStateUI;
using hudtest::ExpectColor;
using RpmState = game::CarStateUI::RpmState;

const Color Blue{0, 0, 1, 1}, Yellow{1, 1, 0, 1}, Red{1, 0, 0, 1};
const Color Green{0, 1, 0, 1}, Grey{0.2f, 0.2f, 0.2f, 1};

class CarStateUITest : public hudtest::HudFixture {
protected:
    std::string HudGear() { return engine::Telemetry::Capture()["hud"].value("gear", std::string("none")); }
    // The HUD bound to a held car whose limiter sits at its 7,000 rpm top.
    game::CarController& TachometerCar() {
        CarStateUI& hud = LoadHud();
        game::CarController& car = HeldCar();
        car.Engine.MaxRPM = 7000;
        car.Engine.CutOffRPM = 7000;
        EXPECT_TRUE(hud.Initialize(&car));
        return car;
    }
};

TEST_F(CarStateUITest, GearSpeedAndUnitTextsFollowTheCar) {
    CarStateUI& hud = LoadHud();
    game::CarController& car = HeldCar();
    ASSERT_TRUE(hud.Initialize(&car));
    EXPECT_EQ(TextAt("Unit").GetText(), "kmh");

    // Each row is one frame after the car's gearbox reads so; the shown gear is state.
    struct Case {
        int Gear;
        bool Shifting;
        const char* Shown;
        int ShownGear;
    };
    const Case cases[] = {
        {0, false, "N", 0},  {1, false, "1", 1}, {1, true, "N", 0},  {2, true, "N", 0},
        {2, false, "2", 2},  {3, false, "3", 3}, {0, false, "N", 0}, {-1, false, "R", -1},
        {-1, true, "N", 0},  {-1, false, "R", -1}, {5, false, "5", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Gear) + (c.Shifting ? " shifting" : ""));
        car.SetCurrentGear(c.Gear);
        car.ChangeGearTimer = c.Shifting ? 0.5f : 0.f;
        Frames(1, Step);
        EXPECT_EQ(TextAt("Gear").GetText(), c.Shown);
        EXPECT_EQ(hud.CurrentGear, c.ShownGear);
        EXPECT_EQ(HudGear(), c.Shown);
    }

    // Halves round to even.
    struct SpeedCase {
        float Speed;
        const char* Text;
    };
    for (const SpeedCase& c : {SpeedCase{12.5f, "12"}, SpeedCase{13.5f, "14"}, SpeedCase{0.49f, "0"},
                               SpeedCase{99.5f, "100"}, SpeedCase{100.5f, "100"}, SpeedCase{187.6f, "188"}}) {
        EXPECT_EQ(CarStateUI::SpeedText(c.Speed), c.Text) << c.Speed;
    }
    car.CurrentSpeed = 20.f; // 72 km/h
    Frames(1, Step);
    EXPECT_EQ(TextAt("Speed").GetText(), "72");
    EXPECT_EQ(engine::Telemetry::Capture()["hud"]["speed"], "72");

    // A refresh interval holds the text between refreshes.
    hud.UpdateSpeedTime = 0.1f;
    car.CurrentSpeed = 25.f; // 90 km/h
    Frames(1, Step);
    EXPECT_EQ(TextAt("Speed").GetText(), "90");
    car.CurrentSpeed = 30.f;
    Frames(2, Step);
    EXPECT_EQ(TextAt("Speed").GetText(), "90");
    Frames(10, Step);
    EXPECT_EQ(TextAt("Speed").GetText(), "108");

    // The unit comes from the game settings when a HUD is created.
    game::B::GameSettings().EnumMeasurementSystem = game::MeasurementSystem::Mile;
    CarStateUI* miles = engine::InstantiateComponent(&hud);
    ASSERT_NE(miles, nullptr);
    ASSERT_TRUE(miles->Initialize(&car));
    Frames(1, Step);
    EXPECT_EQ(miles->MeasurementUnits->GetText(), "mph");
    EXPECT_EQ(miles->CurrentSpeedText->GetText(), "67"); // 30 m/s
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST(CarStateUIRpm, BandsHaveStrictThresholdsBelowTheLimiter) {
    struct Band {
        float Rpm;
        RpmState State;
    };
    for (const Band& b : {Band{0, RpmState::Low}, Band{5400, RpmState::Low}, Band{5500, RpmState::Low},
                          Band{5600, RpmState::Medium}, Band{6700, RpmState::Medium}, Band{6701, RpmState::High},
                          Band{6800, RpmState::High}, Band{9000, RpmState::High}}) {
        EXPECT_EQ(CarStateUI::RpmStateFor(b.Rpm, 7000.f), b.State) << b.Rpm;
    }
}

TEST_F(CarStateUITest, TheNeedleAndTheFillFollowTheRpmClampedToTheirRange) {
    game::CarController& car = TachometerCar();
    const engine::Transform& pivot = Object("Needle Pivot").GetTransform();
    const engine::Image& fill = ImageAt("Rpm Fill");
    // A frame of 1/15 s lets the smoothing reach its target at once; above MaxRPM both clamp.
    struct Case {
        float Rpm;
        float Angle;
        float Fill;
    };
    for (const Case& c : {Case{0, 120, 0.1f}, Case{1750, 60, 0.3f}, Case{3500, 0, 0.5f}, Case{7000, -120, 0.9f},
                          Case{8400, -120, 0.9f}}) {
        SCOPED_TRACE(c.Rpm);
        car.EngineRPM = c.Rpm;
        Frames(1, 1.f / 15.f);
        EXPECT_NEAR(ZAngle(pivot), c.Angle, 1e-3f);
        EXPECT_NEAR(fill.FillAmount, c.Fill, 1e-5f);
    }
    EXPECT_EQ(Logged.Errors(), 0);
}

// The dial's marks as they stand: active children of the dial, split by what they are.
struct DialMarks {
    std::vector<const engine::Text*> Numbers;
    std::vector<const engine::Image*> Major, Minor;
};

DialMarks MarksOf(const engine::Transform& dial) {
    DialMarks marks;
    for (const engine::Transform* child : dial.Children()) {
        const engine::SceneObject& object = child->GetObject();
        if (!object.ActiveInHierarchy()) continue;
        if (const auto* text = object.GetComponent<engine::Text>()) marks.Numbers.push_back(text);
        if (const auto* image = object.GetComponent<engine::Image>()) {
            const bool major = image->GetRectTransform()->SizeDelta().y > 10.f;
            (major ? marks.Major : marks.Minor).push_back(image);
        }
    }
    return marks;
}

TEST_F(CarStateUITest, TheDialIsBuiltForTheCarsRevRange) {
    CarStateUI& hud = LoadHud();
    game::CarController& car = HeldCar();
    const engine::Transform& dial = Object("Dial").GetTransform();
    // The needle's sweep: 120 degrees at 0 rpm to -120 at MaxRPM.
    struct Case {
        float MaxRpm;
        float CutOffRpm;
        int Numbers;
    };
    for (const Case& c : {Case{7000, 6800, 8}, Case{9000, 8500, 10}, Case{6500, 6400, 7}}) {
        SCOPED_TRACE(c.MaxRpm);
        car.Engine.MaxRPM = c.MaxRpm;
        car.Engine.CutOffRPM = c.CutOffRpm;
        hud.Uninitialize();
        ASSERT_TRUE(hud.Initialize(&car));
        Frames(1, Step);
        const auto angleOf = [&](float rpm) { return 120.f - 240.f * rpm / c.MaxRpm; };
        const float redLine = c.CutOffRpm - CarStateUI::HighRpmMargin;
        const DialMarks marks = MarksOf(dial);
        ASSERT_EQ(static_cast<int>(marks.Numbers.size()), c.Numbers);
        ASSERT_EQ(marks.Major.size(), marks.Numbers.size());
        // A minor tick half way to each next number, and one after the last when it fits.
        const int minors = static_cast<int>(std::floor(c.MaxRpm / 500.f + 1e-3f)) - (c.Numbers - 1);
        ASSERT_EQ(static_cast<int>(marks.Minor.size()), minors);
        for (int i = 0; i < c.Numbers; ++i) {
            const float rpm = 1000.f * static_cast<float>(i);
            const float radians = angleOf(rpm) * engine::math::Deg2Rad;
            const engine::Text& number = *marks.Numbers[static_cast<std::size_t>(i)];
            EXPECT_EQ(number.GetText(), std::to_string(i));
            const Vector3 at = number.GetTransform().LocalPosition();
            EXPECT_NEAR(at.x, -std::sin(radians) * 80.f, 1e-3f) << i;
            EXPECT_NEAR(at.y, std::cos(radians) * 80.f, 1e-3f) << i;
            ExpectColor(number.Color, rpm >= redLine ? Red : Color{});
            const engine::Image& tick = *marks.Major[static_cast<std::size_t>(i)];
            EXPECT_NEAR(glm::length(glm::vec2(tick.GetTransform().LocalPosition())), 100.f, 1e-3f);
            EXPECT_NEAR(ZAngle(tick.GetTransform()), angleOf(rpm), 1e-2f) << "turned along the radius";
        }
        // The bands start where the rpm colour changes and end at MaxRPM; each fill starts at
        // the bottom of its ring, so the ring is turned from there to the band's start.
        const auto expectArc = [&](const engine::Image& band, float from, float to) {
            EXPECT_EQ(band.Type, engine::ImageType::Filled);
            EXPECT_TRUE(band.FillClockwise);
            EXPECT_NEAR(band.FillAmount, (angleOf(from) - angleOf(to)) / 360.f, 1e-5f);
            float turn = std::fmod(angleOf(from) - 180.f + 540.f, 360.f) - 180.f;
            EXPECT_NEAR(ZAngle(band.GetTransform()), turn, 1e-2f);
        };
        expectArc(ImageAt("Red Band"), redLine, c.MaxRpm);
        expectArc(ImageAt("Medium Band"), c.CutOffRpm - CarStateUI::MediumRpmMargin, redLine);
    }
    // Unbound, the dial is empty again; the templates stay hidden.
    hud.Uninitialize();
    Frames(1, Step);
    const DialMarks left = MarksOf(dial);
    EXPECT_TRUE(left.Numbers.empty());
    EXPECT_TRUE(left.Major.empty());
    EXPECT_TRUE(left.Minor.empty());
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CarStateUITest, TheNeedleMovesAtAPaceOfTheFrameTime) {
    game::CarController& car = TachometerCar();
    CarStateUI& hud = Hud();
    const engine::Transform& pivot = Object("Needle Pivot").GetTransform();
    car.EngineRPM = 8400; // 1.2 of MaxRPM, reached in one long frame
    Frames(1, 1.f / 15.f);
    ASSERT_NEAR(hud.RPMPercent, 1.2f, 1e-5f);
    // 0.3 of the way in a 0.02 s frame, from 1.2 toward 0.
    car.EngineRPM = 0;
    Frames(1, Step);
    EXPECT_NEAR(hud.RPMPercent, 0.84f, 1e-5f);
    EXPECT_NEAR(ZAngle(pivot), 120.f - 240.f * 0.84f, 1e-3f);
}

TEST_F(CarStateUITest, MovingInsideOneRpmBandStartsNoColourFade) {
    game::CarController& car = TachometerCar();
    CarStateUI& hud = Hud();
    Frames(10, Step);
    ASSERT_EQ(hud.CurrentRpmState, RpmState::Low);
    ExpectColor(TextAt("Gear").Color, Blue, 0.f);
    // A colour painted by hand shows any fade: one would turn it back toward the band's colour.
    TextAt("Gear").Color = Yellow;
    for (float rpm : {1000.f, 4000.f, 5400.f, 2000.f}) {
        SCOPED_TRACE(rpm);
        car.EngineRPM = rpm;
        Frames(1, Step);
        EXPECT_FALSE(hud.FadingRpmColor);
        ExpectColor(TextAt("Gear").Color, Yellow, 0.f);
        ExpectColor(ImageAt("Ring").Color, Blue, 0.f);
    }
}

TEST_F(CarStateUITest, ABandChangeFadesTheGearTextRingAndNeedleToTheBandsColour) {
    game::CarController& car = TachometerCar();
    CarStateUI& hud = Hud();
    Frames(10, Step);
    ASSERT_EQ(hud.CurrentRpmState, RpmState::Low);
    // Low to High in one frame: one fade to the high colour.
    car.EngineRPM = 6800;
    Frames(1, Step);
    const Color step{0.2f, 0.f, 0.8f, 1.f}; // a fifth of the way after one 0.02 s frame
    for (const Color& seen : {TextAt("Gear").Color, ImageAt("Ring").Color, ImageAt("Needle Pivot/Needle").Color}) {
        ExpectColor(seen, step);
    }
    // The same band starts nothing new: the fade goes on a fifth a frame (a fresh one would
    // start again from the colour reached) and is at the band's colour after 0.1 s.
    car.EngineRPM = 6900;
    Frames(2, Step);
    ExpectColor(TextAt("Gear").Color, Color{0.6f, 0.f, 0.4f, 1.f});
    Frames(1, Step);
    ExpectColor(ImageAt("Ring").Color, Color{0.8f, 0.f, 0.2f, 1.f});
    Frames(1, Step);
    ExpectColor(ImageAt("Needle Pivot/Needle").Color, Red);
    Frames(6, Step);
    EXPECT_FALSE(hud.FadingRpmColor);
    EXPECT_EQ(hud.CurrentRpmState, RpmState::High);
    for (const Color& seen : {TextAt("Gear").Color, ImageAt("Ring").Color, ImageAt("Needle Pivot/Needle").Color}) {
        ExpectColor(seen, Red, 0.f);
    }
}

TEST_F(CarStateUITest, ABandChangeMidFadeFadesOnFromTheColourReached) {
    game::CarController& car = TachometerCar();
    CarStateUI& hud = Hud();
    car.EngineRPM = 6800;
    Frames(12, Step);
    ASSERT_EQ(hud.CurrentRpmState, RpmState::High);
    ExpectColor(TextAt("Gear").Color, Red, 0.f);
    car.EngineRPM = 6000;
    Frames(2, Step);
    const Color reached = TextAt("Gear").Color; // 0.4 of red to yellow
    ExpectColor(reached, Color{1.f, 0.4f, 0.f, 1.f});
    car.EngineRPM = 2000;
    Frames(1, Step);
    EXPECT_EQ(hud.CurrentRpmState, RpmState::Low);
    ExpectColor(TextAt("Gear").Color, Color::Lerp(reached, Blue, 0.2f));
    Frames(10, Step);
    ExpectColor(ImageAt("Needle Pivot/Needle").Color, Blue, 0.f);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CarStateUITest, GaugesAndWarningLampsFollowTheCarsAids) {
    CarStateUI& hud = LoadHud();
    game::CarController& car = HeldCar({Brake(0.f, 0.f, true)}); // the driver holds the hand brake
    ASSERT_TRUE(car.Engine.EnableTurbo && car.Engine.EnableBoost);
    ASSERT_GT(car.Steer.TCS, 0.f);
    ASSERT_TRUE(hud.Initialize(&car));
    EXPECT_TRUE(Object("Turbo").ActiveSelf());
    EXPECT_TRUE(Object("Boost").ActiveSelf());
    for (const char* lamp : {"Lamps/ABS", "Lamps/TCS", "Lamps/Handbrake"}) {
        EXPECT_EQ(ImageAt(lamp).Color.a, 0.f) << lamp << " off after binding";
    }

    // Turbo needle and boost bar: clamped shares of their ranges.
    struct Case {
        float Turbo;
        float Angle;
        float Reserve; // share of the engine's boost capacity left
        float Fill;
    };
    for (const Case& c : {Case{0.f, 0.f, 1.f, 1.f}, Case{0.5f, -45.f, 0.5f, 0.6f}, Case{2.f, -90.f, 0.f, 0.2f},
                          Case{-1.f, 0.f, 3.f, 1.f}}) {
        SCOPED_TRACE(c.Turbo);
        car.CurrentTurbo = c.Turbo;
        car.BoostAmount = c.Reserve * car.Engine.BoostAmount;
        Frames(1, Step);
        EXPECT_NEAR(ZAngle(Object("Turbo/Turbo Pivot").GetTransform()), c.Angle, 1e-3f);
        EXPECT_NEAR(ImageAt("Boost/Boost Fill").FillAmount, c.Fill, 1e-5f);
    }

    // Lamps light at once and keep their colour; they fade out by 10 per second.
    car.ABSIsActive = true;
    car.TCSMultiplayer = 0.5f; // traction control cutting torque
    Frames(1, Step);
    ExpectColor(ImageAt("Lamps/ABS").Color, Color{1, 0.5f, 0, 1});
    ExpectColor(ImageAt("Lamps/TCS").Color, Color{1, 0.5f, 0, 1});
    ExpectColor(ImageAt("Lamps/Handbrake").Color, Red);
    car.ABSIsActive = false;
    car.Steer.TCS = 0; // switched off: a cut torque factor no longer counts
    car.BlockControl = true; // the hand brake no longer reaches the car
    Frames(1, Step);
    for (const char* lamp : {"Lamps/ABS", "Lamps/TCS", "Lamps/Handbrake"}) {
        EXPECT_NEAR(ImageAt(lamp).Color.a, 0.8f, 1e-5f) << lamp;
    }
    Frames(5, Step);
    for (const char* lamp : {"Lamps/ABS", "Lamps/TCS", "Lamps/Handbrake"}) {
        EXPECT_EQ(ImageAt(lamp).Color.a, 0.f) << lamp;
    }

    // The truck has a turbo and no boost; a vehicle that is not a car shows only its speed.
    game::CarController& truck = Spawn("prefabs/Truck", Vector3(12, 0.05f, 0));
    ASSERT_TRUE(hud.Initialize(&truck));
    EXPECT_TRUE(Object("Turbo").ActiveSelf());
    EXPECT_FALSE(Object("Boost").ActiveSelf());

    engine::SceneObject& cart = SleepingPlainVehicle("Cart", Vector3(-12, 1, 0));
    auto& plain = *cart.GetComponent<game::VehicleController>();
    cart.SetActive(true);
    ASSERT_TRUE(hud.Initialize(&plain));
    EXPECT_FALSE(Object("Turbo").ActiveSelf());
    EXPECT_FALSE(Object("Boost").ActiveSelf());
    EXPECT_FALSE(Object("Diagram/Engine").ActiveSelf());
    const std::string gear = TextAt("Gear").GetText();
    const float needle = ZAngle(Object("Needle Pivot").GetTransform());
    plain.CurrentSpeed = 10.f;
    Frames(1, Step);
    EXPECT_EQ(TextAt("Speed").GetText(), CarStateUI::SpeedText(plain.SpeedInHour()));
    EXPECT_EQ(TextAt("Gear").GetText(), gear);
    EXPECT_EQ(ZAngle(Object("Needle Pivot").GetTransform()), needle);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CarStateUITest, DamageDiagramPlacesOneIconPerWheelAndColoursItByHealth) {
    CarStateUI& hud = LoadHud();
    game::CarController& car = SpawnCar();
    Frames(1, Step);
    ASSERT_TRUE(hud.Initialize(&car));
    ASSERT_EQ(car.Wheels.size(), 4u);
    ASSERT_EQ(hud.WheelImages.size(), 4u);
    EXPECT_FALSE(Object("Diagram/Wheel").ActiveSelf()) << "the template icon is hidden";

    float outermost = 0;
    for (const auto& wheel : car.Wheels) outermost = std::max(outermost, glm::length(wheel->LocalPositionOnAwake));
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const engine::Image* icon = hud.WheelImages[i].Get();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon, Object("Diagram/Wheel_" + std::to_string(i)).GetComponent<engine::Image>());
        EXPECT_TRUE(icon->GetObject().ActiveInHierarchy());
        const Vector3 rest = car.Wheels[i]->LocalPositionOnAwake;
        // Read after the UI layout, as drawing sees it: the placement must survive it.
        const engine::RectTransform* rect = icon->GetRectTransform();
        ASSERT_NE(rect, nullptr);
        (void)rect->Rect();
        const Vector3 placed = icon->GetTransform().LocalPosition();
        EXPECT_NEAR(placed.x, rest.x * 20.f / outermost, 1e-4f);
        EXPECT_NEAR(placed.y, rest.z * 20.f / outermost, 1e-4f);
        EXPECT_EQ(placed.z, 0.f);
        ExpectColor(icon->Color, Green);
    }
    // The content car's left front wheel at (-0.8, 0.45, 1.33).
    EXPECT_NEAR(hud.WheelImages[0]->GetTransform().LocalPosition().x, -0.8f * 20.f / outermost, 1e-4f);
    EXPECT_GT(hud.WheelImages[0]->GetTransform().LocalPosition().y, 0.f);
    ASSERT_NE(car.EngineDamageableObject.Get(), nullptr);
    ExpectColor(ImageAt("Diagram/Engine").Color, Green);

    // Health events colour the icons.
    game::Wheel& frontLeft = *car.Wheels[0];
    game::DamageableObject& engine = *car.EngineDamageableObject;
    frontLeft.SetDamage(frontLeft.InitHealth * 0.5f);
    ASSERT_FLOAT_EQ(frontLeft.HealthPercent, 0.5f);
    ExpectColor(hud.WheelImages[0]->Color, Color{1, 0.5f, 0, 1}); // midway from low to high health
    car.Wheels[1]->SetDamage(1e9f);
    ExpectColor(hud.WheelImages[1]->Color, Grey);
    car.Wheels[2]->Kill();
    ExpectColor(hud.WheelImages[2]->Color, Grey);
    engine.SetDamage(engine.InitHealth * 0.25f);
    ExpectColor(ImageAt("Diagram/Engine").Color, Color{1, 0.75f, 0, 1});
    frontLeft.RestoreObject();
    ExpectColor(hud.WheelImages[0]->Color, Green);
    ExpectColor(hud.WheelImages[3]->Color, Green);

    // Unbinding removes the icons and the handlers.
    hud.Uninitialize();
    EXPECT_TRUE(hud.WheelImages.empty());
    EXPECT_TRUE(hud.ActionsDict.empty());
    const Color engineColour = ImageAt("Diagram/Engine").Color;
    engine.SetDamage(engine.InitHealth * 0.5f);
    ExpectColor(ImageAt("Diagram/Engine").Color, engineColour);
    Frames(1, Step);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(FindInHud("Diagram/Wheel_" + std::to_string(i)), nullptr);

    // The truck gets six icons and the engine icon the truck's engine health.
    game::CarController& truck = Spawn("prefabs/Truck", Vector3(12, 0.05f, 0));
    Frames(1, Step);
    ASSERT_TRUE(hud.Initialize(&truck));
    EXPECT_EQ(hud.WheelImages.size(), truck.Wheels.size());
    EXPECT_EQ(hud.WheelImages.size(), 6u);
    EXPECT_NE(FindInHud("Diagram/Wheel_5"), nullptr);
    EXPECT_TRUE(Object("Diagram/Engine").ActiveSelf());
    ExpectColor(ImageAt("Diagram/Engine").Color, Green);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(CarStateUITest, ThePlayersHudFollowsTheGearboxWhileDriving) {
    const auto* prefab = engine::Resources::Load<engine::Prefab>("prefabs/PlayerController");
    engine::SceneObject* root = engine::Instantiate(prefab);
    ASSERT_NE(root, nullptr);
    auto* player = root->GetComponent<game::PlayerController>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Logged.Errors(), 0) << "every HUD reference resolves";
    auto* hud = player->GetObject().GetComponentInChildren<CarStateUI>(true);
    ASSERT_NE(hud, nullptr);
    game::CarController& car = SpawnCar();
    Frames(1, Step);
    ASSERT_TRUE(player->Initialize(&car));
    EXPECT_TRUE(hud->GetObject().ActiveInHierarchy());
    EXPECT_EQ(hud->WheelImages.size(), 4u);
    EXPECT_EQ(hud->MeasurementUnits->GetText(), "kmh");

    // Every frame the gear text is what the gearbox reads: "N" while shifting.
    engine::InputSystem::HoldAxis("Acceleration", 1.f);
    std::set<std::string> shown;
    for (int frame = 0; frame < 400; ++frame) {
        Frames(1, Step);
        const std::string expected = car.InChangeGear() ? "N" : CarStateUI::GearText(car.CurrentGear());
        ASSERT_EQ(HudGear(), expected) << "frame " << frame;
        shown.insert(expected);
    }
    engine::InputSystem::ReleaseAxis("Acceleration");
    EXPECT_TRUE(shown.count("N") && shown.count("1") && shown.count("2")) << "it pulled away and shifted up";
    EXPECT_GT(std::stoi(hud->CurrentSpeedText->GetText()), 40);

    player->Uninitialize();
    EXPECT_FALSE(hud->GetObject().ActiveInHierarchy());
    EXPECT_FALSE(engine::Telemetry::Capture().contains("hud"));
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
