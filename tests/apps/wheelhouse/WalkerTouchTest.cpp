// The town on a phone, by touches alone: the game itself (the executable's own loop, --mobile
// --headless) with a player's thumbs on the on-foot controls, then on the driving controls
// of the car the walker got into, then on GET OUT.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "tests/apps/wheelhouse/WalkerThumbs.h"
#include "tests/apps/wheelhouse/InProcessGame.h"
#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

using Stage = apptest::WalkerThumbs::Stage;

TEST(WalkerTouchTest, TheSticksWalkToACarGetInDriveAndGetOutBesideTheDriversDoor) {
    const std::string home = apptest::FreshPreferencesHome();
    apptest::WalkerThumbs thumbs("Blue Car");
    const auto afterStep = [&thumbs] {
        thumbs.Step();
        if (thumbs.Finished) {
            apptest::CloseTheGame();
        }
    };
    const apptest::InProcessRun run =
        apptest::RunGameHere({"--headless", "--mobile", "--scene", "Town", "--seconds", "60"}, home, afterStep);
    if (!run.Ran) GTEST_SKIP() << "the game ran in this process already: run this test on its own";
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Errors, 0);
    ASSERT_TRUE(thumbs.Finished) << "stopped at stage " << static_cast<int>(thumbs.Current()) << " after " << thumbs.Steps << " steps";

    // On foot: the sticks, not the driving controls; in the car the other way round, with
    // GET OUT; out again: the sticks.
    for (const Stage stage : {Stage::Walking, Stage::Turning, Stage::Done}) {
        SCOPED_TRACE(static_cast<int>(stage));
        const auto& shown = thumbs.At(stage);
        ASSERT_GT(shown.Steps, 0);
        EXPECT_EQ(shown.OnFootControls, shown.Steps);
        EXPECT_EQ(shown.DrivingControls, 0);
    }
    for (const Stage stage : {Stage::Driving, Stage::Braking}) {
        SCOPED_TRACE(static_cast<int>(stage));
        const auto& shown = thumbs.At(stage);
        ASSERT_GT(shown.Steps, 0);
        EXPECT_EQ(shown.OnFootControls, 0);
        EXPECT_EQ(shown.DrivingControls, shown.Steps);
        EXPECT_EQ(shown.GetOut, shown.Steps) << "a car the walker got into can be left";
    }

    EXPECT_EQ(thumbs.LookedAt, "Blue Car");
    EXPECT_GT(thumbs.TopSpeed, 4.f) << "the gas pedal drove it";
    EXPECT_GT(glm::length(thumbs.StoppedAt - thumbs.ParkedAt), 5.f);

    // Beside the driver's door (the left: the steering wheel is left of centre), level with
    // the car's middle, facing along it.
    const auto& out = thumbs.Out;
    EXPECT_TRUE(out.WalkerActive);
    const glm::vec3 offset = out.Walker - out.Car;
    const float sideways = glm::dot(offset, out.CarRight);
    const float along = glm::dot(offset, out.CarForward);
    EXPECT_LT(sideways, -1.1f);
    EXPECT_GT(sideways, -1.7f);
    EXPECT_NEAR(along, 0.f, 0.1f);
    const glm::vec2 walkerFacing = glm::normalize(glm::vec2(out.WalkerForward.x, out.WalkerForward.z));
    const glm::vec2 carFacing = glm::normalize(glm::vec2(out.CarForward.x, out.CarForward.z));
    EXPECT_GT(glm::dot(walkerFacing, carFacing), std::cos(glm::radians(1.f)));
}

} // namespace
