#include "game/game/MoveRB.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "tests/game/game/LevelFixture.h"

namespace {

using engine::Vector3;

class MoveRBTest : public leveltest::LevelFixture {
protected:
    game::MoveRB& LoadMover(const std::string& fields, const std::string& parent = "",
                            const std::string& position = "[0, 1, 0]") {
        const std::string mover = R"({"name": "Gate", "position": )" + position + R"(, "components": [
              {"type": "Rigidbody", "IsKinematic": true}, {"type": "BoxCollider"},
              {"type": "MoveRB", )" + fields + "}]}";
        LoadObjects(parent.empty() ? mover : parent + R"(, "children": [)" + mover + "]}");
        EXPECT_EQ(Logged.Errors(), 0);
        return Part<game::MoveRB>(parent.empty() ? "Gate" : "Yard/Gate");
    }
};

// From (0, 1, 0) to (10, 1, 0) at 5 m/s, 0.1 m a step: there in 2 s, back in 4 s, the same
// through the physics' kinematic moves and by placing the body.
TEST_F(MoveRBTest, ShuttlesBetweenItsEndPointsAtItsSpeed) {
    for (const char* useMove : {"true", "false"}) {
        SCOPED_TRACE(useMove);
        engine::Runtime::Get().Reset();
        game::MoveRB& mover = LoadMover(std::string(R"("StartPosition": [0, 1, 0], "EndPosition": [10, 1, 0],
                                                      "Speed": 5, "UseRBMovePosition": )") + useMove);
        const engine::Transform& gate = Object("Gate").GetTransform();
        struct Check {
            int Frames; // run before checking
            float X;    // m
        };
        for (const Check& check : {Check{50, 5.f}, Check{50, 10.f}, Check{25, 7.5f}, Check{75, 0.f}, Check{10, 1.f}}) {
            Frames(check.Frames, Step);
            EXPECT_NEAR(gate.Position().x, check.X, 0.11f);
            EXPECT_NEAR(gate.Position().y, 1.f, 1e-4f);
            EXPECT_NEAR(gate.Position().z, 0.f, 1e-4f);
        }
        EXPECT_EQ(mover.TargetPosition, mover.GlobalEndPosition);
    }
}

TEST_F(MoveRBTest, EqualEndPointsHoldTheBodyThere) {
    LoadMover(R"("StartPosition": [3, 2, 1], "EndPosition": [3, 2, 1], "Speed": 5, "UseRBMovePosition": true)");
    Frames(100, Step);
    const Vector3 position = Object("Gate").GetTransform().Position();
    EXPECT_NEAR(glm::length(position - Vector3(3, 2, 1)), 0.f, 1e-4f);
}

// The end points are in the parent's space as the parent stood at start: a parent turned
// -90 degrees and 20 m away puts them along world Z, and moving the parent later does not
// move the path: the body goes back to it and shuttles there.
TEST_F(MoveRBTest, EndPointsComeFromTheParentsPoseAtStart) {
    game::MoveRB& mover = LoadMover(R"("StartPosition": [0, 0, 0], "EndPosition": [4, 0, 0], "Speed": 50)",
                                    R"({"name": "Yard", "position": [20, 0, 0], "rotation": [0, -90, 0])", "[0, 0, 0]");
    Frames(1, Step);
    EXPECT_NEAR(glm::length(mover.GlobalStartPosition - Vector3(20, 0, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::length(mover.GlobalEndPosition - Vector3(20, 0, 4)), 0.f, 1e-4f);
    Object("Yard").GetTransform().SetPosition(Vector3(-50, 7, 0));
    Frames(150, Step);
    EXPECT_NEAR(glm::length(mover.GlobalStartPosition - Vector3(20, 0, 0)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::length(mover.GlobalEndPosition - Vector3(20, 0, 4)), 0.f, 1e-4f);
    for (int i = 0; i < 10; ++i) {
        Frames(1, Step);
        const Vector3 position = Object("Yard/Gate").GetTransform().Position();
        EXPECT_NEAR(position.x, 20.f, 1e-3f);
        EXPECT_NEAR(position.y, 0.f, 1e-3f);
        EXPECT_GE(position.z, -1e-3f);
        EXPECT_LE(position.z, 4.001f);
    }
}

TEST_F(MoveRBTest, AMoverWithoutABodySaysSoAndDoesNothing) {
    LoadObjects(R"({"name": "Lonely", "components": [{"type": "MoveRB", "EndPosition": [5, 0, 0]}]})");
    Frames(20, Step);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "[MoveRB] Lonely has no Rigidbody"), 1);
    EXPECT_EQ(Object("Lonely").GetTransform().Position(), Vector3(0.f));
}

} // namespace
