// The snow level and the town played through the executable, read back from the telemetry.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

using namespace apptest;
using Json = nlohmann::json;

const std::string Inputs = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input/";

std::vector<Json> Records(const std::string& path) {
    std::vector<Json> records;
    for (const std::string& line : Lines(path)) records.push_back(Json::parse(line));
    return records;
}

// The seven objects the truck's arrival switches, and what each becomes.
const std::vector<std::pair<const char*, bool>> Swap = {{"carcontrol", true}, {"truckcontrol", false}, {"truck2", true},
                                                        {"snowinroad", true}, {"doorbutton", false}, {"nextstop", true},
                                                        {"truck", false}};

TEST(LevelsRunTest, TheTruckReachesP45AndTheLevelSwapsToTheCarThreeSecondsLater) {
    const std::string telemetry = testing::TempDir() + "telemetry_snowpass.jsonl";
    const RunResult run =
        Wheelhouse("--headless --scene SnowPass --telemetry " + telemetry + " --input-script " + Inputs + "snowpass.script");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    EXPECT_EQ(Occurrences(run.Output, "[info] in\n"), 1) << run.Output;
    const std::vector<Json> records = Records(telemetry);
    ASSERT_GT(records.size(), 1000u);

    std::optional<std::size_t> reached, swapped;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Json& snow = records[i]["snow"];
        if (!reached && snow["end"].get<bool>()) reached = i;
        if (!swapped && !snow["truck"].get<bool>()) swapped = i;
    }
    ASSERT_TRUE(reached && swapped);
    const Json& arrival = records[*reached];
    EXPECT_EQ(arrival["car"], "Truck");
    EXPECT_NEAR(arrival["pos"][2].get<double>(), 266.0, 10.0) << "at the target across the road";
    EXPECT_TRUE(arrival["loader"]["full"].get<bool>()) << "snow picked up on the way";
    EXPECT_LT(arrival["t"].get<double>(), 30.0);

    // Nothing changes for 3 s; then all seven switch between two records.
    const double delay = records[*swapped]["t"].get<double>() - arrival["t"].get<double>();
    EXPECT_NEAR(delay, 3.0, 0.03);
    const Json& before = records[*swapped - 1]["snow"];
    const Json& after = records[*swapped]["snow"];
    for (const auto& [name, shown] : Swap) {
        EXPECT_EQ(arrival["snow"][name].get<bool>(), !shown) << name;
        EXPECT_EQ(before[name].get<bool>(), !shown) << name;
        EXPECT_EQ(after[name].get<bool>(), shown) << name;
    }
    // The player drives on in the second vehicle.
    bool carDriven = false;
    for (std::size_t i = *swapped; i < records.size(); ++i) {
        if (records[i].value("car", "") == "Car" && records[i]["speed"].get<double>() > 3.0) carDriven = true;
    }
    EXPECT_TRUE(carDriven);
    EXPECT_EQ(records.back()["car"], "Car");
}

TEST(LevelsRunTest, AWalkerLooksAtACarGetsInDrivesGetsOutAndStandsByTheDriversDoor) {
    const std::string telemetry = testing::TempDir() + "telemetry_town.jsonl";
    const RunResult run =
        Wheelhouse("--headless --scene Town --telemetry " + telemetry + " --input-script " + Inputs + "town.script");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    const std::vector<Json> records = Records(telemetry);
    const auto at = [&](double seconds) -> const Json& {
        for (const Json& record : records) {
            if (record["t"].get<double>() >= seconds - 1e-6) return record;
        }
        return records.back();
    };
    // On foot, no car of the player's yet; looking at the parked car's door.
    EXPECT_TRUE(at(1.0)["walker"]["active"].get<bool>());
    EXPECT_FALSE(at(1.0).contains("car"));
    EXPECT_EQ(at(2.8)["walker"]["looking_at"], "Blue Car");
    EXPECT_GT(at(2.8)["walker"]["pitch"].get<double>(), 10.0) << "looking down at the door";
    // In the car, which the player drives up the street.
    EXPECT_FALSE(at(3.2)["walker"]["active"].get<bool>());
    EXPECT_EQ(at(3.2)["car"], "Blue Car");
    EXPECT_GT(at(6.0)["speed"].get<double>(), 4.0);
    const Json& stopped = at(9.9);
    EXPECT_LT(stopped["speed"].get<double>(), 0.5);
    EXPECT_GT(stopped["pos"][2].get<double>(), -2.0) << "driven some way from where it was parked";
    // Out again: beside the driver's door (the left: the steering wheel is left of centre),
    // level with the car's middle, facing along it.
    const Json& out = at(10.3);
    ASSERT_TRUE(out["walker"]["active"].get<bool>());
    EXPECT_FALSE(out.contains("car"));
    const Json* left = nullptr;
    for (const Json& car : out["cars"]) {
        if (car["car"] == "Blue Car") left = &car;
    }
    ASSERT_NE(left, nullptr);
    const double yaw = (*left)["yaw"].get<double>() * M_PI / 180.0;
    const double dx = out["walker"]["pos"][0].get<double>() - (*left)["pos"][0].get<double>();
    const double dz = out["walker"]["pos"][2].get<double>() - (*left)["pos"][2].get<double>();
    const double sideways = dx * std::cos(yaw) - dz * std::sin(yaw); // along the car's right
    const double along = dx * std::sin(yaw) + dz * std::cos(yaw);
    EXPECT_LT(sideways, -1.1);
    EXPECT_GT(sideways, -1.7);
    EXPECT_NEAR(along, 0.0, 0.1);
    double turn = out["walker"]["yaw"].get<double>() - (*left)["yaw"].get<double>();
    turn = std::remainder(turn, 360.0);
    EXPECT_NEAR(turn, 0.0, 1.0);
}

// On a phone the level's control sets are the phone's: the truck climbs to P45 on the gas
// pedal, and after the swap the car's own pedal drives it on.
TEST(LevelsRunTest, OnAPhoneThePedalsDriveTheTruckToP45AndThenTheCar) {
    const std::string telemetry = testing::TempDir() + "telemetry_snowpass_mobile.jsonl";
    const RunResult run = Wheelhouse("--headless --mobile --scene SnowPass --telemetry " + telemetry + " --input-script " +
                                     Inputs + "snowpass-mobile.script");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_NE(run.Output.find(", 0 errors"), std::string::npos) << run.Output;
    const std::vector<Json> records = Records(telemetry);
    ASSERT_GT(records.size(), 1000u);
    EXPECT_EQ(records[100]["car"], "Truck");
    EXPECT_EQ(records[100]["mobile"]["scheme"], "Buttons");
    EXPECT_DOUBLE_EQ(records[100]["inputs"]["throttle"].get<double>(), 1.0) << "the gas pedal";
    std::optional<std::size_t> reached;
    for (std::size_t i = 0; i < records.size() && !reached; ++i) {
        if (records[i]["snow"]["end"].get<bool>()) reached = i;
    }
    ASSERT_TRUE(reached) << "the truck never reached P45";
    EXPECT_LT(records[*reached]["t"].get<double>(), 30.0);
    const Json& last = records.back();
    EXPECT_EQ(last["car"], "Car");
    EXPECT_TRUE(last.contains("mobile")) << "the car's controls are the phone's too";
    EXPECT_GT(last["speed"].get<double>(), 3.0);
}

} // namespace
