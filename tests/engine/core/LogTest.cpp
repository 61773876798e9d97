/*
 * Checks that a capture finds logged lines by level and by whole or partial text, and that the
 * global error count rises for errors alone.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(LogTest, CaptureSeesExactLinesAndTheCounterCountsOnlyErrors) {
    engine::Log::SetEchoToStderr(false);
    // Errors logged earlier in the process may already be counted, so the test compares the
    // difference.
    const long long before = engine::Log::ErrorCount();
    engine::LogCapture capture;
    engine::Log::Error("Scene without GroundDetection");
    engine::Log::Warning("careful");
    engine::Log::Info("Player for Car is initialized");
    engine::Log::Error("Scene without GroundDetection");
    engine::Log::SetEchoToStderr(true);
    EXPECT_EQ(engine::Log::ErrorCount() - before, 2);
    EXPECT_EQ(capture.Count(engine::LogLevel::Error, "Scene without GroundDetection"), 2);
    EXPECT_EQ(capture.Count(engine::LogLevel::Info, "Player for Car is initialized"), 1);
    EXPECT_EQ(capture.CountContaining(engine::LogLevel::Warning, "care"), 1);
    EXPECT_EQ(capture.Errors(), 2);
}

} // namespace
