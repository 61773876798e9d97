/*
 * Checks when loadIce picks up a pile: the pile is hidden and the handSnow object shown, which
 * also marks the loader as full. The first test drives a truck so that physics reports the trigger
 * contacts; the second calls the handler directly to go through tags and loader states.
 */
#include "game/game/loadIce.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "tests/game/game/LevelFixture.h"

namespace {

class loadIceTest : public leveltest::LevelFixture {};

// A loader trigger carried through two snow piles (trigger boxes tagged "snow") 6 m apart:
// the first pile is picked up, the second stays because the loader is full.
TEST_F(loadIceTest, TheLoaderTakesOnePileAndLeavesTheNextWhileFull) {
    LoadObjects(R"(
      {"name": "Truck", "position": [0, 1, 0], "components": [
         {"type": "Rigidbody", "Mass": 1000, "IsKinematic": true}, {"type": "BoxCollider", "Size": [2, 2, 4]}],
       "children": [
         {"name": "Loader", "position": [0, 0, 2.5], "components": [
            {"type": "BoxCollider", "IsTrigger": true, "Size": [2, 1, 1]},
            {"type": "loadIce", "handSnow": "#Truck/Hand Snow"}]},
         {"name": "Hand Snow", "active": false}]},
      {"name": "Pile 1", "tag": "snow", "position": [0, 1, 8], "components": [{"type": "BoxCollider", "IsTrigger": true}]},
      {"name": "Pile 2", "tag": "snow", "position": [0, 1, 14], "components": [{"type": "BoxCollider", "IsTrigger": true}]})");
    ASSERT_EQ(Logged.Errors(), 0);
    engine::Transform& truck = Object("Truck").GetTransform();
    // The piles are looked up while still active, since a lookup by name can miss a hidden object;
    // the references stay usable after the pickup.
    engine::SceneObject& pile1 = Object("Pile 1");
    engine::SceneObject& pile2 = Object("Pile 2");
    // Hand Snow starts inactive, so it is reached through the component's own reference.
    engine::SceneObject& carried = *Part<game::loadIce>("Truck/Loader").handSnow;
    // The loader's centre travels from z 2.5 to 22.5, past both piles at 8 and 14.
    for (int i = 0; i < 200; ++i) { // 20 m at 5 m/s
        truck.SetPosition(truck.Position() + engine::Vector3(0, 0, 0.1f));
        Frames(1, Step);
    }
    EXPECT_FALSE(pile1.ActiveSelf());
    EXPECT_TRUE(pile2.ActiveSelf());
    EXPECT_TRUE(carried.ActiveSelf());
}

TEST_F(loadIceTest, OnlyExactlyTaggedSnowIsTakenAndOnlyIntoAnEmptyLoader) {
    struct Case {
        const char* Tag;
        bool Full;       // handSnow already shown
        bool HasCarrier; // handSnow set
        bool Taken;
    };
    // The tag must match in case and in length, so a capital or a trailing space is refused. The
    // last two rows have the right tag but a loader that is already full or has no handSnow.
    const Case cases[] = {
        {"snow", false, true, true},   {"Snow", false, true, false}, {"snow ", false, true, false},
        {"Untagged", false, true, false}, {"snow", true, true, false}, {"snow", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Tag) + (c.Full ? " full" : "") + (c.HasCarrier ? "" : " no carrier"));
        engine::Runtime::Get().Reset();
        LoadObjects(std::string(R"({"name": "Loader", "components": [{"type": "loadIce")") +
                    (c.HasCarrier ? R"(, "handSnow": "#Carried")" : "") + R"(}]},
                    {"name": "Carried", "active": )" + (c.Full ? "true" : "false") + R"(},
                    {"name": "Pile", "tag": ")" + c.Tag + R"(", "components": [{"type": "BoxCollider", "IsTrigger": true}]})");
        engine::SceneObject& pile = Object("Pile");
        // Calling the handler directly needs no rigidbody, movement or frames.
        Part<game::loadIce>("Loader").OnTriggerEnter(*pile.GetComponent<engine::BoxCollider>());
        EXPECT_EQ(pile.ActiveSelf(), !c.Taken);
        bool carriedShown = false;
        // Carried may be inactive, so it is searched for among the roots.
        for (engine::SceneObject* root : CurrentScene().Roots()) {
            if (root->Name == "Carried") carriedShown = root->ActiveSelf();
        }
        // Carried ends shown if it began so or the pile was taken. Without a carrier both are
        // false, and it stays hidden along with an untouched pile.
        EXPECT_EQ(carriedShown, c.Full || c.Taken);
    }
}

} // namespace
