// Tuning that cannot drive is named when it loads: one error line per bad value, naming the
// file and the field, and a safe value in its place, so the car still drives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/Log.h"
#include "tests/game/core/DrivingFixture.h"

namespace {

using engine::Vector3;

// One row of the table below. Name becomes the end of the test's name, so GoogleTest needs it
// unique and made of letters, digits or underscores.
struct BadRecord {
    const char* Name;
    const char* Root;       // the variant's root node, merged over prefabs/Car
    const char* Line;       // the end of the expected error line (after the file's pointer prefix)
    int Lines;              // error lines expected in all
};

// Runs the same drive once per row. Each case writes its own BadCar prefab to a temporary folder
// placed in front of the game's content folders.
class CarRecordCheck : public gametest::DrivingFixture, public testing::WithParamInterface<BadRecord> {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's files.
        // Cases within one process share the path, which is why TearDown removes it.
        _Folder = std::filesystem::temp_directory_path() / ("wheelhouse-records-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_Folder / "prefabs");
        // The base SetUp has just set the content folders, so this has to follow it. They stay in
        // the list because BadCar names prefabs/Car as its base.
        std::vector<std::filesystem::path> folders = engine::Resources::ContentFolders();
        folders.insert(folders.begin(), _Folder);
        engine::Resources::SetContentFolders(folders);
    }
    void TearDown() override {
        // The base goes first: it tears down the runtime, unloads the resources and restores the
        // old folder list before the files are deleted.
        DrivingFixture::TearDown();
        std::error_code ignored;
        // With an error code passed in, a failed delete does not throw out of TearDown.
        std::filesystem::remove_all(_Folder, ignored);
    }
    void WriteVariant(const std::string& root) {
        // The root text is pasted in unquoted, so it must be a complete JSON object. The temporary
        // stream closes at the end of the statement, so the file is fully written before Spawn
        // loads it.
        std::ofstream(_Folder / "prefabs" / "BadCar.json")
            << R"({"type": "Prefab", "base": "prefabs/Car", "root": )" + root + "}";
    }

private:
    std::filesystem::path _Folder;
};

TEST_P(CarRecordCheck, IsNamedOnceAndReplacedSoTheCarDrives) {
    const BadRecord& bad = GetParam();
    WriteVariant(bad.Root);
    Runway();
    // Drops what the set-up and the runway logged, so the counts below cover the spawn alone.
    Logged.Clear();
    game::CarController& car = Spawn("prefabs/BadCar", Vector3(0, 0.05f, 0), {Throttle(0, 1)});
    EXPECT_EQ(Logged.Errors(), bad.Lines);
    int matching = 0;
    for (const engine::LogLine& logged : Logged.Lines()) {
        if (logged.Level != engine::LogLevel::Error) continue;
        const std::string& line = logged.Message;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with check.
        EXPECT_EQ(line.rfind("prefabs/BadCar", 0), 0u) << line;
        const std::string tail = bad.Line;
        // An ends-with check that adds 0 or 1. The size is tested first because the subtraction
        // would wrap round for a line shorter than the tail.
        matching += line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    }
    // One match even where the row expects two errors, as NegativeCurve does; the other line only
    // has to start with the prefab's path.
    EXPECT_EQ(matching, 1) << "no line ends with: " << bad.Line;
    // 6 s at 0.02 s a step is 300 fixed steps under full throttle.
    Run(6.f);
    EXPECT_GT(car.GetTransform().Position().z, 5.f) << bad.Name;
    Logged.Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Records, CarRecordCheck,
    testing::Values(
        BadRecord{"MainRatio", R"({"components": [{"type": "CarController", "Gearbox": {"MainRatio": 0}}]})",
                  "/Gearbox/MainRatio: 0 must be above 0; using 4", 1},
        BadRecord{"ReverseRatio", R"({"components": [{"type": "CarController", "Gearbox": {"ReversGearRatio": -2}}]})",
                  "/Gearbox/ReversGearRatio: -2 must be above 0; using 3.5", 1},
        BadRecord{"NoGears", R"({"components": [{"type": "CarController", "Gearbox": {"GearsRatio": []}}]})",
                  "/Gearbox/GearsRatio: no forward gears; using 3.5, 2.1, 1.4, 1, 0.8", 1},
        BadRecord{"ZeroGear", R"({"components": [{"type": "CarController", "Gearbox": {"GearsRatio": [3.6, 0, 1.4]}}]})",
                  "/Gearbox/GearsRatio/1: 0 must be above 0; using 2.7", 1},
        BadRecord{"EmptyCurve",
                  R"({"components": [{"type": "CarController", "Engine": {"MotorTorqueFromRpmCurve": {"keys": []}}}]})",
                  "/Engine/MotorTorqueFromRpmCurve: no keys; using a flat torque factor of 1", 1},
        BadRecord{"NegativeCurve",
                  R"({"components": [{"type": "CarController", "Engine": {"MotorTorqueFromRpmCurve": {"keys": [[0, -1, 0, 0], [7, 0, 0, 0]]}}}]})",
                  "/Engine/MotorTorqueFromRpmCurve: no key above 0; using a flat torque factor of 1", 2},
        BadRecord{"WheelRadius", R"({"children": [{"name": "Wheel RL", "components": [{"type": "WheelCollider", "Radius": 0}]}]})",
                  "/Radius: 0 must be above 0; using 0.35", 1},
        BadRecord{"Spring",
                  R"({"children": [{"name": "Wheel RL", "components": [{"type": "WheelCollider", "SuspensionSpring": {"Spring": 0}}]}]})",
                  "/SuspensionSpring/Spring: 0 must be above 0; using 35000", 1},
        BadRecord{"BodyMass", R"({"components": [{"type": "Rigidbody", "Mass": 0}]})",
                  "/Mass: 0 must be finite and at least 1e-07; keeping 1", 1},
        BadRecord{"NegativeBodyMass", R"({"components": [{"type": "Rigidbody", "Mass": -1300}]})",
                  "/Mass: -1300 must be finite and at least 1e-07; keeping 1", 1}),
    [](const testing::TestParamInfo<BadRecord>& info) { return std::string(info.param.Name); });

} // namespace
