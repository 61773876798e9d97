/*
 * Checks that a two-colour range blends its channels with one random factor, and that its JSON
 * codec accepts a single colour or a pair of colours, while other shapes of input count one error
 * and leave the target as it was.
 */
#include "engine/render/MinMaxColor.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

using engine::Color;

TEST(MinMaxColorTest, RandomColoursLieBetweenTheTwo) {
    engine::Random random(11);
    // The ends are picked so that a shared blend factor t gives r = 1 - t, b = t and a = 1 - t.
    // With t = 0.25 that is (0.75, 0, 0.25, 0.75), so separate draws per channel would break both
    // sums below.
    const engine::MinMaxColor range(Color{1, 0, 0, 1}, Color{0, 0, 1, 0});
    for (int i = 0; i < 50; ++i) {
        const Color c = range.Evaluate(random);
        EXPECT_NEAR(c.r + c.b, 1, 1e-5); // one draw mixes every channel alike
        EXPECT_NEAR(c.a, c.r, 1e-5);
    }
    EXPECT_EQ(engine::MinMaxColor(Color{0.5f, 0.5f, 0.5f, 1}).Evaluate(random), (Color{0.5f, 0.5f, 0.5f, 1}));
}

TEST(MinMaxColorTest, ReadsAColourOrAPair) {
    struct Case {
        const char* Json;
        engine::MinMaxColor Expected;
        int Errors;
    };
    const Color keep{0.1f, 0.1f, 0.1f, 1};
    const Case cases[] = {
        {"[1, 0, 0]", Color{1, 0, 0, 1}, 0},
        {"[[1, 0, 0, 1], [0, 1, 0, 0.5]]", {Color{1, 0, 0, 1}, Color{0, 1, 0, 0.5f}}, 0},
        {"[[1, 0, 0, 1]]", keep, 1},
        {"[[1, 0, 0, 1], \"red\"]", keep, 1},
        {"12", keep, 1},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::LoadContext context("test");
        // Loading over a known value shows that a rejected document leaves its target untouched.
        engine::MinMaxColor value = keep;
        engine::FieldCodec<engine::MinMaxColor>::Load(engine::Json::parse(c.Json), value, context);
        EXPECT_EQ(value, c.Expected) << c.Json;
        EXPECT_EQ(context.ErrorCount(), c.Errors) << c.Json;
    }
    engine::SaveContext save;
    const engine::MinMaxColor pair(Color{1, 0, 0, 1}, Color{0, 1, 0, 0.5f});
    engine::MinMaxColor back;
    engine::LoadContext context("test");
    engine::FieldCodec<engine::MinMaxColor>::Load(engine::FieldCodec<engine::MinMaxColor>::Save(pair, save), back,
                                                  context);
    EXPECT_EQ(back, pair);
}

} // namespace
