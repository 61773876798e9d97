#include "game/game/SnowCheck.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "tests/game/game/LevelFixture.h"

namespace {

// The swap objects in the order SnowCheck switches them, with the state each ends in.
struct SwapObject {
    const char* Name;
    bool ShownAfter;
};
constexpr std::array<SwapObject, 7> Swap = {{{"Car Controls", true},
                                              {"Truck Controls", false},
                                              {"Car", true},
                                              {"Snow In Road", true},
                                              {"Door Button", false},
                                              {"Next Stop", true},
                                              {"Truck", false}}};

class SnowCheckTest : public leveltest::LevelFixture {
protected:
    // A truck (one body, a solid box, a trigger box around it like the AI-detection box, and a
    // level-trigger child carrying SnowCheck) driving along +Z at 5 m/s toward a target
    // trigger named `target` 10 m ahead, and the seven swap objects in their start states.
    game::SnowCheck& Load(const std::string& target) {
        LoadObjects(R"(
          {"name": "Truck", "position": [0, 1, 0], "components": [
             {"type": "Rigidbody", "Mass": 1000, "IsKinematic": true},
             {"type": "BoxCollider", "Size": [2, 2, 6]}],
           "children": [
             {"name": "AI Box", "components": [{"type": "BoxCollider", "IsTrigger": true, "Size": [2.2, 2.2, 6.2]}]},
             {"name": "Level Trigger", "position": [0, 0, 3], "components": [
                {"type": "BoxCollider", "IsTrigger": true, "Size": [2, 1, 1]},
                {"type": "SnowCheck", "truck": "#Truck", "snowinroad": "#Snow In Road", "doorbutton": "#Door Button",
                 "carcontrol": "#Car Controls", "truckcontrol": "#Truck Controls", "nextstop": "#Next Stop",
                 "truck2": "#Car"}]}]},
          {"name": ")" + target + R"(", "position": [0, 1, 15], "components": [
             {"type": "BoxCollider", "IsTrigger": true, "Size": [8, 4, 2]}]},
          {"name": "Car Controls", "active": false}, {"name": "Truck Controls"}, {"name": "Car", "active": false},
          {"name": "Snow In Road", "active": false}, {"name": "Door Button"}, {"name": "Next Stop", "active": false})");
        EXPECT_EQ(Logged.Errors(), 0);
        return Part<game::SnowCheck>("Truck/Level Trigger");
    }
    // Moves the truck 5 m/s along +Z for one frame.
    void Drive() {
        engine::Transform& truck = Object("Truck").GetTransform();
        truck.SetPosition(truck.Position() + engine::Vector3(0, 0, 5.f * Step));
        Frames(1, Step);
    }
    std::array<bool, 7> States() {
        std::array<bool, 7> states{};
        for (std::size_t i = 0; i < Swap.size(); ++i) {
            engine::SceneObject* object = CurrentScene().Find(Swap[i].Name);
            // Inactive objects are not found by name: look among the roots.
            if (object == nullptr) {
                for (engine::SceneObject* root : CurrentScene().Roots()) {
                    if (root->Name == Swap[i].Name) object = root;
                }
            }
            EXPECT_NE(object, nullptr) << Swap[i].Name;
            states[i] = object != nullptr && object->ActiveSelf();
        }
        return states;
    }
};

TEST_F(SnowCheckTest, ReachingP45SwapsAllSevenObjectsInOneStepThreeSecondsLater) {
    game::SnowCheck& check = Load("P45");
    const std::array<bool, 7> before = States();
    int frames = 0;
    while (!check.end && frames < 200) {
        Drive();
        ++frames;
    }
    ASSERT_TRUE(check.end);
    // The truck's solid box, its trigger box and its level trigger all overlap the target:
    // the level trigger alone carries SnowCheck, so the entry is heard once.
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "in"), 1);
    EXPECT_EQ(States(), before);

    // Nothing changes for 3 s, then every object switches in the same frame.
    int waited = 0;
    while (States() == before && waited < 400) {
        Frames(1, Step);
        ++waited;
    }
    EXPECT_NEAR(waited * Step, 3.f, 1.5f * Step);
    const std::array<bool, 7> after = States();
    for (std::size_t i = 0; i < Swap.size(); ++i) EXPECT_EQ(after[i], Swap[i].ShownAfter) << Swap[i].Name;
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "in"), 1);
}

TEST_F(SnowCheckTest, AnyOtherNameIsIgnored) {
    for (const char* name : {"P44", "p45", "P45 ", "Finish"}) {
        SCOPED_TRACE(name);
        engine::Runtime::Get().Reset();
        Logged.Clear();
        game::SnowCheck& check = Load(name);
        const std::array<bool, 7> before = States();
        for (int i = 0; i < 300; ++i) Drive();
        EXPECT_FALSE(check.end);
        EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "in"), 0);
        EXPECT_EQ(States(), before);
    }
}

TEST_F(SnowCheckTest, EnteringAgainStartsAnotherSwapAndMissingObjectsAreSkipped) {
    LoadObjects(R"({"name": "Check", "components": [{"type": "SnowCheck", "nextstop": "#Next Stop"}]},
                   {"name": "P45", "components": [{"type": "BoxCollider", "IsTrigger": true}]},
                   {"name": "Next Stop", "active": false})");
    game::SnowCheck& check = Part<game::SnowCheck>("Check");
    auto& target = Part<engine::BoxCollider>("P45");
    check.OnTriggerEnter(target);
    Frames(75, Step); // 1.5 s into the first swap
    check.OnTriggerEnter(target);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "in"), 2);
    Frames(80, Step); // the first swap is done, the second still waits
    ASSERT_NE(CurrentScene().Find("Next Stop"), nullptr);
    CurrentScene().Find("Next Stop")->SetActive(false);
    Frames(75, Step); // the second swap shows it again
    EXPECT_NE(CurrentScene().Find("Next Stop"), nullptr);
    EXPECT_EQ(Logged.Errors(), 0);
}

} // namespace
