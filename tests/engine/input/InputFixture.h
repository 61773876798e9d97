#pragma once
// Base fixture for input tests: a fresh process-wide input state per test (no SDL), a
// capture of every log line, and frames driven through the same hook the executable calls.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/data/LoadContext.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"

namespace inputtest {

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::InputSystem::Reset();
    }
    void TearDown() override {
        engine::InputSystem::Reset();
        engine::Log::SetEchoToStderr(true);
    }

    // One frame of `seconds`: the game clock advances, then the frame hook runs.
    void Frame(float seconds = 0.02f) {
        GameTime += seconds;
        engine::InputSystem::BeginFrame(GameTime, seconds);
    }
    void Frames(int count, float seconds = 0.02f) {
        for (int i = 0; i < count; ++i) Frame(seconds);
    }

    // Installs a map written inline; it must read without errors.
    static void UseMap(const std::string& json) {
        engine::LoadContext context("input");
        engine::InputSystem::SetMap(engine::InputMap::FromJson(engine::Json::parse(json), context));
        ASSERT_EQ(context.ErrorCount(), 0) << json;
    }

    double GameTime = 0;
    engine::LogCapture Logged;
};

} // namespace inputtest
