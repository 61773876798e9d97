/*
 * Runs a kinematic body carrying RotateRB for a fixed number of frames, then measures the angle
 * between its final rotation and a computed one. The spin test checks the three local axes and a
 * negative rate; the other leaves the rate unset and expects no turn.
 */
#include "game/game/RotateRB.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/game/game/LevelFixture.h"

namespace {

using engine::Vector3;

class RotateRBTest : public leveltest::LevelFixture {};

// A body turned 90 degrees about world Y spins at 45 degrees per second about one of its own
// axes: after 2 s it stands at its start rotation followed by 90 degrees about that axis.
TEST_F(RotateRBTest, SpinsAboutItsOwnAxesAtItsRate) {
    struct Case {
        const char* Velocity;
        Vector3 LocalAxis;
    };
    for (const Case& c : {Case{"[45, 0, 0]", Vector3(1, 0, 0)}, Case{"[0, 45, 0]", Vector3(0, 1, 0)},
                          Case{"[0, 0, 45]", Vector3(0, 0, 1)}, Case{"[0, 0, -45]", Vector3(0, 0, -1)}}) {
        SCOPED_TRACE(c.Velocity);
        engine::Runtime::Get().Reset();
        LoadObjects(std::string(R"({"name": "Boom", "rotation": [0, 90, 0], "components": [
                      {"type": "Rigidbody", "IsKinematic": true}, {"type": "BoxCollider", "Size": [6, 0.5, 0.5]},
                      {"type": "RotateRB", "RotateVelocity": )") + c.Velocity + "}]}");
        ASSERT_EQ(Logged.Errors(), 0);
        const engine::Quaternion start = engine::math::Euler(Vector3(0, 90, 0));
        Frames(100, Step);
        // The turn multiplies on the right, so it applies about the body's own axis. For the Y
        // case either order gives the same result; the X and Z cases are the ones that tell local
        // from world axes.
        const engine::Quaternion expected = start * engine::math::AngleAxis(90.f, c.LocalAxis);
        // A frame turns 45 * 0.02 = 0.9 degrees, so the tolerance forgives one frame more or less,
        // not two.
        EXPECT_LT(engine::math::Angle(Object("Boom").GetTransform().Rotation(), expected), 1.f);
    }
}

TEST_F(RotateRBTest, ZeroRateStandsStill) {
    LoadObjects(R"({"name": "Boom", "rotation": [10, 20, 30], "components": [
                   {"type": "Rigidbody", "IsKinematic": true}, {"type": "BoxCollider"}, {"type": "RotateRB"}]})");
    Frames(50, Step);
    EXPECT_LT(engine::math::Angle(Object("Boom").GetTransform().Rotation(), engine::math::Euler(Vector3(10, 20, 30))), 1e-3f);
}

} // namespace
