/*
 * Checks that a float which is either a constant or a range draws random numbers only when it has
 * to, and that its JSON codec keeps the two forms apart through a load, a save and a second load.
 */
#include "engine/render/MinMaxFloat.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

TEST(MinMaxFloatTest, ConstantsDrawNothingAndRangesStayInside) {
    // Two generators with the same seed give the same sequence, so the second shows what the first
    // would return had nobody drawn from it.
    engine::Random random(3), untouched(3);
    const engine::MinMaxFloat constant = 0.5f;
    EXPECT_TRUE(constant.IsConstant());
    EXPECT_EQ(constant.Evaluate(random), 0.5f);
    EXPECT_EQ(random.NextUInt32(), untouched.NextUInt32()); // no draw was taken
    const engine::MinMaxFloat range(0.2f, 0.6f);
    EXPECT_FALSE(range.IsConstant());
    // Asked for a single number, a range answers with its upper end.
    EXPECT_EQ(range.Constant(), 0.6f);
    for (int i = 0; i < 100; ++i) {
        const float value = range.Evaluate(random);
        EXPECT_GE(value, 0.2f);
        EXPECT_LE(value, 0.6f);
    }
}

TEST(MinMaxFloatTest, ReadsANumberOrAPairAndWritesTheSame) {
    struct Case {
        const char* Json;
        engine::MinMaxFloat Expected;
        int Errors;
    };
    const Case cases[] = {
        {"1.5", 1.5f, 0}, {"[0.2, 0.6]", {0.2f, 0.6f}, 0}, {"[1]", 7.f, 1}, {"\"fast\"", 7.f, 1}, {"[1, 2, 3]", 7.f, 1},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        engine::LoadContext context("test");
        // 7 appears in no valid case, so finding it afterwards proves that the failed load wrote
        // nothing.
        engine::MinMaxFloat value = 7.f;
        engine::FieldCodec<engine::MinMaxFloat>::Load(engine::Json::parse(c.Json), value, context);
        EXPECT_EQ(value, c.Expected) << c.Json;
        EXPECT_EQ(context.ErrorCount(), c.Errors) << c.Json;
        if (c.Errors == 0) {
            engine::SaveContext save;
            const engine::Json saved = engine::FieldCodec<engine::MinMaxFloat>::Save(value, save);
            // A constant must be saved as a plain number and a range as something else, or the
            // short form would be lost on saving.
            EXPECT_EQ(saved.is_number(), value.IsConstant());
            engine::MinMaxFloat back;
            engine::FieldCodec<engine::MinMaxFloat>::Load(saved, back, context);
            EXPECT_EQ(back, value);
        }
    }
}

} // namespace
