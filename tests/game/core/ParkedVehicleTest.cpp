// A parked vehicle, untouched, in neutral with the engine off, must stay where it settled:
// on flat box ground (what scenes are built from) at any heading and any place on the box,
// and on a slope with the hand brake on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;
using gametest::DrivingFixture;

class ParkedVehicleTest : public DrivingFixture {
protected:
    // A static box ground `size` m wide whose top is at y = 0, turned by `slope` degrees about
    // the world X axis (the +Z side lower for a positive slope), its centre `offset` m along X.
    void BoxGround(float size, float slope = 0.f, float offset = 0.f) {
        engine::SceneObject& ground = CurrentScene().CreateObject("Ground");
        const engine::Quaternion tilt = engine::math::Euler(Vector3(slope, 0, 0));
        ground.GetTransform().SetPositionAndRotation(Vector3(-offset, 0, 0) - engine::math::Up(tilt) * 0.5f, tilt);
        ground.AddComponent<engine::BoxCollider>().SetSize(Vector3(size, 1.f, size));
    }

    // Metres the vehicle moves over `seconds` after settling for 5 s.
    float Drift(game::CarController& vehicle, float seconds) {
        for (int i = 0; i < 20; ++i) { Run(0.5f); auto p = vehicle.GetTransform().Position(); std::printf("pre %.1f pos %.4f %.4f %.4f v=%.5f hb=%d gear=%d rpm=%.0f\n", i*0.5f, p.x,p.y,p.z, glm::length(vehicle.RB->Velocity()), vehicle.InHandBrake(), vehicle.CurrentGear(), vehicle.Wheels[2]->RPM()); }
        const Vector3 settled = vehicle.GetTransform().Position();
        for (int i = 0; i < 6; ++i) { Run(seconds / 6); std::printf("dbg %.2f mm v=%.5f\n", glm::length(vehicle.GetTransform().Position() - settled)*1000, glm::length(vehicle.RB->Velocity())); }
        return glm::length(vehicle.GetTransform().Position() - settled);
    }
};

struct ParkCase {
    const char* Prefab;
    float Yaw; // degrees
    bool HandBrake;
};

class ParkedOnFlatGround : public ParkedVehicleTest, public testing::WithParamInterface<ParkCase> {};

TEST_P(ParkedOnFlatGround, MovesLessThanFiveMillimetresInTwoMinutes) {
    const ParkCase& park = GetParam();
    BoxGround(200.f);
    game::CarController& vehicle = Spawn(park.Prefab, Vector3(0, 0.05f, 0), {Brake(0, 0, park.HandBrake)}, park.Yaw);
    const float moved = Drift(vehicle, 120.f);
    std::printf("[ figure ] %s parked at %.0f degrees%s: %.2f mm in 2 min\n", park.Prefab, park.Yaw,
                park.HandBrake ? " with the hand brake" : "", moved * 1000.f);
    EXPECT_LT(moved, 0.005f);
    EXPECT_EQ(vehicle.CurrentGear(), 0);
    EXPECT_FALSE(vehicle.EngineIsOn);
}

std::vector<ParkCase> ParkCases() {
    std::vector<ParkCase> cases;
    for (const char* prefab : {"prefabs/Car", "prefabs/Truck"}) {
        for (float yaw : {0.f, 30.f, 45.f, 90.f, 137.f}) {
            for (bool handBrake : {false, true}) cases.push_back({prefab, yaw, handBrake});
        }
    }
    return cases;
}

std::string ParkName(const testing::TestParamInfo<ParkCase>& info) {
    std::string name = std::string(info.param.Prefab).substr(8) + "Yaw" + std::to_string(static_cast<int>(info.param.Yaw));
    return name + (info.param.HandBrake ? "HandBrake" : "Free");
}

INSTANTIATE_TEST_SUITE_P(Vehicles, ParkedOnFlatGround, testing::ValuesIn(ParkCases()), ParkName);

struct SlopeCase {
    const char* Prefab;
    float Yaw; // degrees: 0 faces downhill, 180 uphill, 90 across
};

class ParkedOnASlope : public ParkedVehicleTest, public testing::WithParamInterface<SlopeCase> {};

TEST_P(ParkedOnASlope, WithTheHandBrakeCreepsLessThanOneCentimetreAMinute) {
    const SlopeCase& park = GetParam();
    BoxGround(200.f, 15.f);
    game::CarController& vehicle = Spawn(park.Prefab, Vector3(0, 0.3f, 0), {Brake(0, 0, true)}, park.Yaw);
    const float moved = Drift(vehicle, 60.f);
    std::printf("[ figure ] %s on a 15 degree slope at %.0f degrees, hand brake on: %.2f mm in 1 min\n", park.Prefab,
                park.Yaw, moved * 1000.f);
    EXPECT_LT(moved, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, ParkedOnASlope,
                         testing::Values(SlopeCase{"prefabs/Car", 0.f}, SlopeCase{"prefabs/Car", 180.f},
                                         SlopeCase{"prefabs/Car", 90.f}, SlopeCase{"prefabs/Truck", 0.f},
                                         SlopeCase{"prefabs/Truck", 180.f}, SlopeCase{"prefabs/Truck", 90.f}),
                         [](const testing::TestParamInfo<SlopeCase>& info) {
                             return std::string(info.param.Prefab).substr(8) + "Yaw" +
                                    std::to_string(static_cast<int>(info.param.Yaw));
                         });

// Far out on a big box the wheels see the same ground as at its centre: same speed after the
// same run, all wheels grounded, no wander.
TEST_F(ParkedVehicleTest, FullThrottleDrivesTheSameAnywhereOnAFiveKilometreBox) {
    float speeds[2] = {0, 0};
    const float offsets[2] = {0.f, 2400.f};
    for (int i = 0; i < 2; ++i) {
        if (i > 0) {
            engine::Runtime::Get().Reset();
            SetUp();
        }
        BoxGround(5000.f, 0.f, offsets[i]);
        game::CarController& car = Spawn("prefabs/Car", Vector3(0, 0.05f, -300.f), {Throttle(0, 1)});
        int airborneSteps = 0;
        for (int step = 0; step < 600; ++step) {
            Frames(1, Step);
            for (const auto& wheel : car.Wheels) airborneSteps += step > 100 && !wheel->IsGrounded() ? 1 : 0;
        }
        speeds[i] = KmH(car);
        EXPECT_EQ(airborneSteps, 0) << "box centre " << offsets[i] << " m away";
        EXPECT_LT(std::fabs(car.GetTransform().Position().x), 0.05f) << "box centre " << offsets[i] << " m away";
    }
    std::printf("[ figure ] after 12 s of full throttle: %.1f km/h at a box's centre, %.1f km/h 2.4 km from it\n",
                speeds[0], speeds[1]);
    EXPECT_GT(speeds[0], 100.f);
    EXPECT_NEAR(speeds[1], speeds[0], 0.5f);
}

} // namespace
