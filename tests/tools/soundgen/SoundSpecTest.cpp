/*
 * Checks that a spec returns its stored value or else the caller's default, and that a stored key
 * nobody asked for, such as a misspelt one, is reported.
 */
#include "tools/soundgen/SoundSpec.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundSpecTest, ReadsWithDefaultsAndReportsKeysNeverRead) {
    soundgen::SoundSpec spec;
    spec.Values = {{"firing", {30}}, {"harmonics", {1, 0.5}}, {"firng", {40}}};
    EXPECT_EQ(spec.Number("firing", 10), 30);
    EXPECT_EQ(spec.Number("noise", 0.25), 0.25);
    EXPECT_EQ(spec.Numbers("harmonics", {1}), (std::vector<double>{1, 0.5}));
    EXPECT_EQ(spec.Numbers("modes", {90, 180}), (std::vector<double>{90, 180}));
    EXPECT_EQ(spec.UnreadKeys(), std::vector<std::string>{"firng"});
}

} // namespace
