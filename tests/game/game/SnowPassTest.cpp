// The shipped snow level: its painted terrain, its walls, and its stages as a player drives them.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/data/SceneSerializer.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/core/GroundDetection.h"
#include "game/core/TerrainGroundEntity.h"
#include "game/game/SnowCheck.h"
#include "game/player/CarControllerInput.h"
#include "game/player/PlayerController.h"
#include "tests/game/player/PlayerFixture.h"

namespace {

using engine::KeyCode;
using engine::Vector3;

class SnowPassTest : public playertest::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        engine::Runtime::Get().Reset(); // the level brings its own ground detection
        CurrentScene().Service<engine::InputService>();
        ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/SnowPass"));
        Frames(1, Step);
    }
    engine::SceneObject& Named(const std::string& path) {
        engine::SceneObject* object = CurrentScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    // A root object by name, active or not.
    engine::SceneObject& Root(const std::string& name) {
        for (engine::SceneObject* root : CurrentScene().Roots()) {
            if (root->Name == name) return *root;
        }
        ADD_FAILURE() << name;
        return *CurrentScene().Roots().front();
    }
    // A direct child by name, active or not.
    static engine::SceneObject& Child(engine::SceneObject& parent, const std::string& name) {
        for (engine::Transform* child : parent.GetTransform().Children()) {
            if (child->GetObject().Name == name) return child->GetObject();
        }
        ADD_FAILURE() << name;
        return parent;
    }
    engine::TerrainCollider& Terrain() { return *Named("Terrain").GetComponent<engine::TerrainCollider>(); }
    float GroundAt(float x, float z) { return Terrain().SampleHeight(Vector3(x, 0.f, z)); }
    const game::GroundConfig& SurfaceAt(float x, float z) {
        return Named("Terrain").GetComponent<game::TerrainGroundEntity>()->GetGroundConfig(Vector3(x, GroundAt(x, z), z));
    }
};

TEST_F(SnowPassTest, LoadsCleanAndItsPaintIsBaked) {
    EXPECT_EQ(Logged.Errors(), 0);
    game::TerrainGroundEntity& marker = *Named("Terrain").GetComponent<game::TerrainGroundEntity>();
    const std::vector<std::uint8_t> shipped = marker.DominateTextures;
    ASSERT_FALSE(shipped.empty());
    marker.CacheDominantTextures();
    EXPECT_EQ(marker.DominateTextures, shipped) << "run surfacebake after painting";
}

// The road is gravel with ice patches, the yard gravel, everything off the road snow; and
// the grip of those records is lowest on ice.
TEST_F(SnowPassTest, TheRoadIsGravelWithIcePatchesAndTheRestSnow) {
    struct Case {
        float X, Z;
        game::GroundType Surface;
    };
    const Case cases[] = {
        {205, 60, game::GroundType::Gravel}, {205, 5, game::GroundType::Gravel},  {205, 120, game::GroundType::Ice},
        {205, 195, game::GroundType::Ice},   {205, 250, game::GroundType::Gravel}, {230, 60, game::GroundType::Snow},
        {150, 200, game::GroundType::Snow},  {205, 270, game::GroundType::Gravel},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SurfaceAt(c.X, c.Z).GroundType, c.Surface) << c.X << "," << c.Z;
    }
    const float ice = game::GroundDetection::GetGroundConfig(game::GroundType::Ice).WheelStiffness;
    const float snow = game::GroundDetection::GetGroundConfig(game::GroundType::Snow).WheelStiffness;
    const float gravel = game::GroundDetection::GetGroundConfig(game::GroundType::Gravel).WheelStiffness;
    EXPECT_LT(ice, snow);
    EXPECT_LT(snow, gravel);
}

// From the road, whichever way a car leaves it at bumper height something stops it before
// the terrain ends: the mountains or the walls on the terrain's edges.
TEST_F(SnowPassTest, TheRoadIsWalledInEverywhere) {
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(CurrentScene());
    const Vector3 size = Terrain().Size();
    for (float z : {10.f, 100.f, 200.f, 280.f, 390.f}) {
        const float x = z < 290 ? 205.f : 265.f;
        const Vector3 from(x, GroundAt(x, z) + 0.8f, z);
        for (const Vector3& direction : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1),
                                         glm::normalize(Vector3(1, 0, 1)), glm::normalize(Vector3(-1, 0, -1))}) {
            const auto hit = world.Raycast(from, direction, 1e4f, engine::LayerMask::Default(), engine::QueryTriggers::Ignore);
            ASSERT_TRUE(hit.has_value()) << z;
            EXPECT_GE(hit->Point.x, 0.f);
            EXPECT_LE(hit->Point.x, size.x);
            EXPECT_GE(hit->Point.z, 0.f);
            EXPECT_LE(hit->Point.z, size.z);
        }
    }
}

// The player holds the throttle from the depot: the truck climbs to "P45" (picking up the
// first pile of snow and leaving the second), and 3 s later, in one step, the level swaps
// so that the player drives the car on.
TEST_F(SnowPassTest, TheTruckReachesP45AndThePlayerContinuesInTheCar) {
    engine::SceneObject& truck = Named("Truck");
    game::SnowCheck& check = *Child(truck, "Level Trigger").GetComponent<game::SnowCheck>(); // attached at load
    game::CarController* truckCar = truck.GetComponent<game::CarController>();
    ASSERT_TRUE(truckCar->IsPlayerVehicle);
    Key(KeyCode::W, true);
    const float climbed = RunUntil([&] { return check.end; }, 45.f);
    ASSERT_TRUE(check.end) << "the truck stood at z " << truck.GetTransform().Position().z;
    EXPECT_LT(climbed, 35.f);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Info, "in"), 1);
    EXPECT_NEAR(truck.GetTransform().Position().z, 266.f, 8.f);
    EXPECT_FALSE(Child(Named("Snow Piles"), "Snow Pile 1").ActiveSelf()) << "the first pile is on the truck";
    EXPECT_TRUE(Child(Named("Snow Piles"), "Snow Pile 2").ActiveSelf()) << "the loader was full";
    EXPECT_TRUE(Child(truck, "Hand Snow").ActiveSelf());

    const float swappedAfter = RunUntil([&] { return !truck.ActiveSelf(); }, 5.f);
    EXPECT_NEAR(swappedAfter, 3.f, 1.5f * Step);
    for (const char* shown : {"Car Controls", "Car", "Snow In Road", "Next Stop"}) EXPECT_TRUE(Root(shown).ActiveSelf()) << shown;
    for (const char* hidden : {"Truck Controls", "Truck"}) EXPECT_FALSE(Root(hidden).ActiveSelf()) << hidden;
    EXPECT_FALSE(Child(Named("Level UI"), "Door Button").ActiveSelf());

    // The car's controls bind to the car before the next update; the player drives it.
    Frames(2, Step);
    game::CarController* car = Root("Car").GetComponent<game::CarController>();
    ASSERT_TRUE(car->IsPlayerVehicle);
    game::PlayerController* carControls = Root("Car Controls").GetComponentInChildren<game::PlayerController>();
    EXPECT_EQ(game::PlayerController::Instance(), carControls);
    EXPECT_EQ(car->CarControl.Get(), carControls->GetComponentInChildren<game::CarControllerInput>());
    ASSERT_NE(engine::Camera::Main(), nullptr);
    EXPECT_EQ(engine::Camera::Main()->GetComponentInParent<game::PlayerController>(), carControls);
    Run(4.f);
    EXPECT_GT(car->CurrentSpeed, 3.f);
    Key(KeyCode::W, false);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(SnowPassTest, TheDoorButtonRaisesTheDepotDoorStepByStep) {
    engine::Transform& door = Named("Depot/Depot Door").GetTransform();
    const float closed = door.Position().y;
    Named("Level UI/Door Button").GetComponent<engine::Button>()->Click();
    EXPECT_NEAR(door.Position().y - closed, 0.2f, 1e-4f);
    Run(4.1f);
    EXPECT_NEAR(door.Position().y - closed, 0.6f, 1e-4f);
}

TEST_F(SnowPassTest, TheObstaclesMove) {
    engine::Transform& gate = Named("Obstacles/Sliding Gate").GetTransform();
    engine::Transform& turnstile = Named("Obstacles/Turnstile").GetTransform();
    const float gateX = gate.Position().x;
    const float turned = turnstile.EulerAngles().y;
    Run(2.f);
    EXPECT_NEAR(gate.Position().x - gateX, 3.f, 0.1f); // 1.5 m/s
    EXPECT_NEAR(engine::math::DeltaAngle(turned, turnstile.EulerAngles().y), 80.f, 1.f); // 40 degrees a second
}

} // namespace
