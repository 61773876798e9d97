// Determinism: the same scene, seed and input run twice give the same physics state after
// every fixed step (--step-hash), and a different seed, where random draws reach the bodies
// (the AI cars' boosts at the boost zones), gives a different one.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/wheelhouse/CommandLine.h"
#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

const std::string Fixtures = std::string(WHEELHOUSE_SOURCE_DIR) + "/tests/fixtures/input";

struct HashedRun {
    apptest::RunResult Run;
    std::vector<std::string> Lines; // "<step> <hash>"
};

HashedRun RunHashed(const std::string& arguments, const std::string& name) {
    const std::string file = testing::TempDir() + "step_hash_" + name + ".txt";
    HashedRun hashed;
    hashed.Run = apptest::Wheelhouse("--headless " + arguments + " --step-hash " + file);
    hashed.Lines = apptest::Lines(file);
    return hashed;
}

// The first step (1-based line) where the two runs' hashes differ, or 0 when none does.
std::size_t FirstMismatch(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) return i + 1;
    }
    return a.size() == b.size() ? 0 : common + 1;
}

struct RepeatCase {
    const char* Name;
    std::string Arguments;
    std::size_t Steps; // fixed steps of 20 ms the run takes
};

class StepHashRepeatTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(StepHashRepeatTest, TheSameSeedAndInputGiveTheSameStateAfterEveryStep) {
    const RepeatCase& scenario = GetParam();
    const HashedRun first = RunHashed(scenario.Arguments, std::string(scenario.Name) + "_first");
    const HashedRun second = RunHashed(scenario.Arguments, std::string(scenario.Name) + "_second");
    ASSERT_EQ(first.Run.ExitCode, 0) << first.Run.Output;
    ASSERT_EQ(second.Run.ExitCode, 0) << second.Run.Output;
    ASSERT_GE(first.Lines.size(), scenario.Steps) << first.Run.Output;
    // Steps are numbered from 1, one line each; the bodies' state is really hashed (it changes).
    EXPECT_EQ(first.Lines.front().substr(0, 2), "1 ");
    EXPECT_NE(first.Lines.front(), first.Lines.back());
    const std::size_t mismatch = FirstMismatch(first.Lines, second.Lines);
    EXPECT_EQ(mismatch, 0u) << "the runs part at step " << mismatch << ": '"
                            << (mismatch <= first.Lines.size() ? first.Lines[mismatch - 1] : "(none)") << "' against '"
                            << (mismatch <= second.Lines.size() ? second.Lines[mismatch - 1] : "(none)") << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, StepHashRepeatTest,
    testing::Values(RepeatCase{"TestTrackDriven",
                               "--scene TestTrack --seed 7 --seconds 4 --input-script " + Fixtures + "/drive.script",
                               190},
                    RepeatCase{"RaceTrackWithAI", "--scene RaceTrack --spectate --seed 7 --seconds 60", 2950}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.Name); });

TEST(StepHashTest, ADifferentSeedPartsTheRaceFromSomeStepOn) {
    const std::string race = "--scene RaceTrack --spectate --seconds 30 --seed ";
    const HashedRun one = RunHashed(race + "1", "seed_1");
    const HashedRun two = RunHashed(race + "2", "seed_2");
    ASSERT_EQ(one.Run.ExitCode, 0) << one.Run.Output;
    ASSERT_EQ(two.Run.ExitCode, 0) << two.Run.Output;
    ASSERT_EQ(one.Lines.size(), two.Lines.size());
    const std::size_t mismatch = FirstMismatch(one.Lines, two.Lines);
    // The grid starts alike: the seeds part the cars only at a random draw.
    EXPECT_GT(mismatch, 1u);
    EXPECT_NE(mismatch, 0u) << "seeds 1 and 2 gave the same state at all " << one.Lines.size() << " steps";
    std::printf("seeds 1 and 2 part at step %zu of %zu\n", mismatch, one.Lines.size());
}

TEST(StepHashTest, TheOptionParsesAndAnUnwritableFileFailsTheRun) {
    std::string error;
    const auto options = wheelhouse::CommandLine::Parse({"--step-hash", "hashes.txt"}, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->StepHash, "hashes.txt");
    EXPECT_FALSE(wheelhouse::CommandLine::Parse({"--step-hash"}, error).has_value());
    EXPECT_EQ(error, "--step-hash needs a value");

    const apptest::RunResult folder = apptest::Wheelhouse("--headless --seconds 0.1 --step-hash " + testing::TempDir());
    EXPECT_NE(folder.ExitCode, 0);
    EXPECT_NE(folder.Output.find("Cannot write the step hash file"), std::string::npos) << folder.Output;
    const apptest::RunResult full = apptest::Wheelhouse("--headless --scene TestTrack --seconds 0.5 --step-hash /dev/full");
    EXPECT_NE(full.ExitCode, 0) << full.Output;
    EXPECT_NE(full.Output.find("Cannot write the step hash file '/dev/full'"), std::string::npos) << full.Output;
}

} // namespace
