/*
 * Checks the record that Telemetry captures on demand from the clocks, the scene and registered
 * providers, and the callback that runs after each fixed step.
 */
#include "engine/core/Telemetry.h"

#include <gtest/gtest.h>

#include "tests/fixtures/RuntimeFixture.h"

namespace {

class TelemetryTest : public testing_support::RuntimeFixture {};

TEST_F(TelemetryTest, RecordHasTheClocksAndEveryProvidersFields) {
    CurrentScene().Name = "Track";
    Frames(3);
    engine::SceneObject& car = CurrentScene().CreateObject("Car");
    // Registered without an owner, so it stays until removed by this id. The next one is tied to
    // the car instead.
    const auto id = engine::Telemetry::AddProvider([](engine::Telemetry::Record& record) { record["speed"] = 12.5; });
    engine::Telemetry::AddProvider([](engine::Telemetry::Record& record) { record["car"] = "Car"; }, &car);

    engine::Telemetry::Record record = engine::Telemetry::Capture();
    EXPECT_DOUBLE_EQ(record["t"].get<double>(), 0.06);
    EXPECT_EQ(record["scene"], "Track");
    EXPECT_EQ(record["frame"], 3);
    EXPECT_EQ(record["speed"], 12.5);
    EXPECT_EQ(record["car"], "Car");

    // A provider dies with its owner; a removed one is gone too.
    CurrentScene().Destroy(car);
    engine::Telemetry::RemoveProvider(id);
    // No frame runs after Destroy, so marking the owner destroyed is enough to silence its
    // provider.
    record = engine::Telemetry::Capture();
    EXPECT_FALSE(record.contains("car"));
    EXPECT_FALSE(record.contains("speed"));
}

TEST_F(TelemetryTest, AfterFixedStepSeesEveryStepOnce) {
    int steps = 0;
    engine::Runtime::Get().AfterFixedStep().Subscribe([&] {
        EXPECT_TRUE(engine::Time::InFixedStep());
        ++steps;
    }, &CurrentScene().CreateObject("Recorder"));
    // Each 0.04 s frame holds two 0.02 s steps, giving 8 calls over four frames.
    Frames(4, 0.04f); // two steps a frame
    EXPECT_EQ(steps, 8);
}

} // namespace
