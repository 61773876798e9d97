#include "game/fx/CarLighting.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/damage/LightObject.h"
#include "game/fx/FxTypes.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using game::CarLighting;
using game::CarLightType;
using game::LightObject;
using game::TurnsStates;
using Lamps = std::vector<engine::Ref<LightObject>>;

bool AllLit(const Lamps& lamps) {
    bool all = !lamps.empty();
    for (const auto& lamp : lamps) all = all && lamp && lamp->LightIsOn();
    return all;
}

bool NoneLit(const Lamps& lamps) {
    for (const auto& lamp : lamps) {
        if (lamp && lamp->LightIsOn()) return false;
    }
    return true;
}

class CarLightingTest : public gametest::DrivingFixture {
protected:
    // A content car on a runway (the next one 5 m to the right of the last); its lighting
    // started and its lamps grouped.
    CarLighting& LitCar(std::vector<game::ScriptedControlEntry> entries = {},
                        const std::string& prefab = "prefabs/Car") {
        if (_Cars++ == 0) Runway();
        _Car = &Spawn(prefab, engine::Vector3(-17.5f + 5.f * static_cast<float>(_Cars - 1), 0.05f, 0),
                      std::move(entries));
        Frames(1, Step);
        CarLighting* lighting = _Car->GetComponent<CarLighting>();
        EXPECT_NE(lighting, nullptr);
        // Turn signals front and rear, two reversing lights, two head and two brake lights.
        EXPECT_EQ(lighting->LeftTurnLights.size(), 2u);
        EXPECT_EQ(lighting->RightTurnLights.size(), 2u);
        EXPECT_EQ(lighting->ReverseLights.size(), 2u);
        EXPECT_EQ(lighting->MainLights.size(), 2u);
        EXPECT_EQ(lighting->BrakeLights.size(), 2u);
        return *lighting;
    }
    game::CarController& Car() { return *_Car; }

    // Keeps every (type, value) the lighting raises from now on in Events.
    void Record(CarLighting& lighting) {
        Events.clear();
        lighting.OnSetActiveLight.Subscribe([this](CarLightType type, bool value) { Events.emplace_back(type, value); });
    }
    std::vector<std::pair<CarLightType, bool>> Events;

private:
    game::CarController* _Car = nullptr;
    int _Cars = 0;
};

// Brake lights follow the brake pedal, reversing lights the gear, through a drive forward, a
// stop, reversing and braking while reversing. Each phase is checked at its end and, every
// step, the lamps against the car's own state.
class CarLightingVehicleTest : public CarLightingTest, public testing::WithParamInterface<const char*> {};

TEST_P(CarLightingVehicleTest, BrakeLightsWhileBrakingReversingLightsInReverse) {
    CarLighting& lighting = LitCar({Throttle(0.f, 1.f), Brake(2.f, 1.f), Brake(5.f, 0.f), Throttle(5.5f, 1.f),
                                    Throttle(6.5f, 0.f)},
                                   GetParam());
    Record(lighting);
    struct Phase {
        const char* Name;
        float Until;  // s of game time since the start
        bool Brake;   // brake lamps lit at the end of the phase
        bool Reverse; // reversing lamps lit at the end of the phase
    };
    const Phase phases[] = {
        {"accelerating", 1.9f, false, false},
        {"braking from speed", 2.1f, true, false},
        {"reversing on the brake pedal", 4.9f, false, true},
        {"the throttle brakes while reversing", 5.8f, true, true},
    };
    float time = Step;
    for (const Phase& phase : phases) {
        while (time < phase.Until) {
            Frames(1, Step);
            time += Step;
            ASSERT_EQ(AllLit(lighting.BrakeLights), Car().CurrentBrake > 0.f) << phase.Name << " at " << time;
            ASSERT_EQ(NoneLit(lighting.BrakeLights), !(Car().CurrentBrake > 0.f)) << phase.Name << " at " << time;
            ASSERT_EQ(AllLit(lighting.ReverseLights), Car().CurrentGear() < 0) << phase.Name << " at " << time;
        }
        EXPECT_EQ(AllLit(lighting.BrakeLights), phase.Brake) << phase.Name;
        EXPECT_EQ(AllLit(lighting.ReverseLights), phase.Reverse) << phase.Name;
    }
    // The brake lamps were switched only on changes: on, off, on.
    std::vector<bool> brakeSwitches;
    for (const auto& [type, value] : Events) {
        if (type == CarLightType::Brake) brakeSwitches.push_back(value);
    }
    EXPECT_EQ(brakeSwitches, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Logged.Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(ContentVehicles, CarLightingVehicleTest, testing::Values("prefabs/Car", "prefabs/Truck"));

// Blinking: on for 0.5 s, then off for 0.5 s, from the request on; the hazard blinks both sides
// together and overrides a turn signal; the same request again switches it off.
TEST_F(CarLightingTest, TurnSignalsBlinkAtTheirRateAndTheHazardOverridesThem) {
    struct Case {
        const char* Name;
        std::vector<TurnsStates> Requests; // one frame apart
        bool LeftBlinks, RightBlinks;
        TurnsStates State;
        std::vector<std::pair<CarLightType, bool>> Events;
    };
    const Case cases[] = {
        {"left", {TurnsStates::Left}, true, false, TurnsStates::Left, {{CarLightType::TurnLeft, true}}},
        {"right", {TurnsStates::Right}, false, true, TurnsStates::Right, {{CarLightType::TurnRight, true}}},
        {"hazard", {TurnsStates::Alarm}, true, true, TurnsStates::Alarm, {{CarLightType::TurnRight, true}}},
        {"hazard over left",
         {TurnsStates::Left, TurnsStates::Alarm},
         true,
         true,
         TurnsStates::Alarm,
         {{CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}}},
        {"left then right",
         {TurnsStates::Left, TurnsStates::Right},
         false,
         true,
         TurnsStates::Right,
         {{CarLightType::TurnLeft, true}, {CarLightType::TurnRight, true}}},
        {"left twice",
         {TurnsStates::Left, TurnsStates::Left},
         false,
         false,
         TurnsStates::Off,
         {{CarLightType::TurnLeft, true}, {CarLightType::TurnLeft, false}}},
        {"hazard twice",
         {TurnsStates::Alarm, TurnsStates::Alarm},
         false,
         false,
         TurnsStates::Off,
         {{CarLightType::TurnRight, true}, {CarLightType::TurnRight, false}}},
        {"off while blinking", {TurnsStates::Right, TurnsStates::Off}, false, false, TurnsStates::Off,
         {{CarLightType::TurnRight, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CarLighting& lighting = LitCar();
        Record(lighting);
        for (std::size_t i = 0; i < c.Requests.size(); ++i) {
            if (i > 0) Frames(1, Step);
            lighting.TurnsEnable(c.Requests[i]);
        }
        EXPECT_EQ(lighting.CurrentTurnsState, c.State);
        EXPECT_EQ(Events, c.Events);
        // Two seconds sampled every step from the last request (t = 0 there).
        for (int step = 0; step < 100; ++step) {
            const float t = static_cast<float>(step) * Step;
            const float phase = std::fmod(t + 1e-4f, 1.f);
            const bool lit = phase < 0.5f;
            EXPECT_EQ(AllLit(lighting.LeftTurnLights), c.LeftBlinks && lit) << "left at " << t;
            EXPECT_EQ(AllLit(lighting.RightTurnLights), c.RightBlinks && lit) << "right at " << t;
            if (!c.LeftBlinks) {
                EXPECT_TRUE(NoneLit(lighting.LeftTurnLights)) << "left at " << t;
            }
            if (!c.RightBlinks) {
                EXPECT_TRUE(NoneLit(lighting.RightTurnLights)) << "right at " << t;
            }
            Frames(1, Step);
        }
        EXPECT_EQ(Logged.Errors(), 0);
    }
}

// A night scene's cars start with their head lights on: after the lamps took their own start
// state, not before (the lamps start after their lighting).
TEST_F(CarLightingTest, MainLightsOnStartSwitchesThemOnInTheFirstFrame) {
    Runway();
    game::CarController& car = SpawnCar();
    CarLighting& lighting = *car.GetComponent<CarLighting>();
    lighting.MainLightsOnStart = true;
    Frames(2, Step);
    EXPECT_TRUE(lighting.MainLightsIsOn);
    EXPECT_TRUE(AllLit(lighting.MainLights));
    lighting.SwitchMainLights();
    Frames(2, Step);
    EXPECT_TRUE(NoneLit(lighting.MainLights)) << "only once";
}

TEST_F(CarLightingTest, ABrokenLampStaysDarkWhileTheOthersBlink) {
    CarLighting& lighting = LitCar();
    LightObject& broken = *lighting.LeftTurnLights[0];
    broken.Kill();
    lighting.TurnsEnable(TurnsStates::Left);
    for (int step = 0; step < 50; ++step) {
        const bool lit = step < 25;
        EXPECT_FALSE(broken.LightIsOn()) << step;
        EXPECT_EQ(lighting.LeftTurnLights[1]->LightIsOn(), lit) << step;
        Frames(1, Step);
    }
}

// The main-light toggle reaches a chained lighting (as a hitched trailer's) whose own toggle
// stays off; the reversing lamps of a lighting without a car never switch by themselves.
TEST_F(CarLightingTest, AChainedLightingFollowsEverySwitch) {
    CarLighting& car = LitCar();
    CarLighting& follower = LitCar();
    car.SetAdditionalLighting(&follower);

    car.SwitchMainLights();
    EXPECT_TRUE(car.MainLightsIsOn);
    EXPECT_TRUE(AllLit(car.MainLights));
    EXPECT_TRUE(AllLit(follower.MainLights));
    EXPECT_FALSE(follower.MainLightsIsOn);

    car.TurnsEnable(TurnsStates::Alarm);
    EXPECT_EQ(follower.CurrentTurnsState, TurnsStates::Alarm);
    EXPECT_TRUE(AllLit(follower.LeftTurnLights) && AllLit(follower.RightTurnLights));
    car.SetActiveReverse(true);
    EXPECT_TRUE(AllLit(follower.ReverseLights));

    car.SetAdditionalLighting(nullptr);
    car.SwitchMainLights();
    EXPECT_TRUE(NoneLit(car.MainLights));
    EXPECT_TRUE(AllLit(follower.MainLights)) << "no longer chained";
    follower.SwithOffAllLights();
    EXPECT_TRUE(NoneLit(follower.MainLights) && NoneLit(follower.ReverseLights) && NoneLit(follower.LeftTurnLights));
    EXPECT_EQ(follower.CurrentTurnsState, TurnsStates::Off);
}

// A chain that leads back into itself is cut (designer links) or refused (a link made at run
// time) with one error line, and switching still ends.
TEST_F(CarLightingTest, AChainThatLoopsBackGivesOneErrorAndNoHang) {
    struct Case {
        const char* Name;
        const char* Links; // per lighting A, B, C: the lighting it names, or '-'
        bool AtRunTime;    // linked through SetAdditionalLighting after start
        const char* Fragment;
    };
    const Case cases[] = {
        {"two in a ring", "BA-", false, "loops back into the chain"},
        {"a ring behind the head", "BCB", false, "loops back into the chain"},
        {"itself", "A--", false, "loops back into the chain"},
        {"closed at run time", "BCA", true, "would lead back here; not chained"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        engine::Runtime::Get().Reset();
        Logged.Clear();
        const std::string names = "ABC";
        std::string objects;
        for (int i = 0; i < 3; ++i) {
            const char link = c.Links[i];
            objects += std::string(i ? "," : "") + R"({"name": ")" + names[static_cast<std::size_t>(i)] +
                       R"(", "components": [{"type": "CarLighting")" +
                       (link != '-' && !c.AtRunTime ? std::string(R"(, "AdditionalLighting": "#)") + link + "\"" : "") +
                       "}]}";
        }
        LoadObjects(objects);
        Frames(1, Step);
        CarLighting* lightings[3];
        for (int i = 0; i < 3; ++i) {
            lightings[i] = CurrentScene().Find(std::string(1, names[static_cast<std::size_t>(i)]))->GetComponent<CarLighting>();
        }
        if (c.AtRunTime) {
            for (int i = 0; i < 3; ++i) lightings[i]->SetAdditionalLighting(lightings[c.Links[i] - 'A']);
        }
        EXPECT_EQ(Logged.Errors(), 1);
        EXPECT_EQ(Logged.CountContaining(engine::LogLevel::Error, c.Fragment), 1);
        // Every chain now ends within the bound.
        for (CarLighting* head : lightings) {
            int length = 0;
            for (CarLighting* l = head; l != nullptr && length <= 3; l = l->AdditionalLighting()) ++length;
            EXPECT_LE(length, 3);
            head->SetActiveMainLights(true);
            head->TurnsEnable(TurnsStates::Alarm);
        }
        EXPECT_EQ(Logged.Errors(), 1);
    }
}

} // namespace
