/*
 * Builds small objects from JSON and runs one frame to check both outcomes of the component's
 * start: its offset becomes the body's centre of mass, or, with no body, it reports an error and
 * goes away.
 */
#include "game/core/SetCOMRB.h"

#include <gtest/gtest.h>

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/CoreTypes.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

class SetCOMRBTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        game::RegisterCoreTypes();
    }
};

TEST_F(SetCOMRBTest, TheBodyTakesTheCentreOfMassAtStart) {
    LoadObjects(R"({"name": "Crate", "components": [{"type": "Rigidbody", "Mass": 40}, {"type": "BoxCollider"},
        {"type": "SetCOMRB", "ComPos": [0.1, -0.3, 0.2]}]})");
    Frames(1);
    const auto* body = CurrentScene().Find("Crate")->GetComponent<engine::Rigidbody>();
    EXPECT_EQ(body->CenterOfMass(), engine::Vector3(0.1f, -0.3f, 0.2f));
    EXPECT_TRUE(body->HasExplicitCenterOfMass());
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(SetCOMRBTest, WithoutARigidbodyItLogsTheObjectAndRemovesItself) {
    LoadObjects(R"({"name": "Sign", "components": [{"type": "SetCOMRB"}]})");
    // A Ref can still be tested once the component is gone, as the last check does.
    engine::Ref<game::SetCOMRB> component = CurrentScene().Find("Sign")->GetComponent<game::SetCOMRB>();
    Frames(1);
    EXPECT_EQ(Logged.Count(engine::LogLevel::Error, "[Sign.SetCOMRB] Without Rigidbody"), 1);
    // With the count above also 1, no other error was logged.
    EXPECT_EQ(Logged.Errors(), 1);
    EXPECT_FALSE(component);
}

} // namespace
