/*
 * Feeds single JSON values through the codec of one field type at a time, with no scene or object
 * around them. LoadValue returns what the field holds after the load, so a refused value shows up
 * as the initial one. Keeps wraps that comparison in a function without the field's type in its
 * signature, which lets one table hold cases for many types. LogCapture gathers the error lines,
 * and the LoadContext supplies the file name and path they begin with.
 */
#include "engine/data/FieldCodec.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/fixtures/DataTestTypes.h"

namespace {

using engine::Json;
using engine::LoadContext;
using engine::LogCapture;
using engine::LogLevel;

// The codec writes into a reference, so `initial` is taken by value and serves as both the
// starting value and the result.
template <class T>
T LoadValue(const Json& json, T initial, LoadContext& context) {
    engine::FieldCodec<T>::Load(json, initial, context);
    return initial;
}

TEST(FieldCodecTest, ReadsEveryScalarKind) {
    LoadContext context("test.json");
    LogCapture log;
    EXPECT_FLOAT_EQ(LoadValue<float>(Json(2.5), 0.f, context), 2.5f);
    EXPECT_TRUE(std::isinf(LoadValue<float>(Json("inf"), 0.f, context)));
    EXPECT_LT(LoadValue<float>(Json("-inf"), 0.f, context), 0.f);
    EXPECT_EQ(LoadValue<int>(Json(-7), 0, context), -7);
    EXPECT_EQ(LoadValue<int>(Json(3.0), 0, context), 3); // whole floats are whole numbers
    // 255 is the top of the byte range and must load; the table of bad values below has 300, which
    // must not.
    EXPECT_EQ(LoadValue<unsigned char>(Json(255), 0, context), 255);
    EXPECT_TRUE(LoadValue<bool>(Json(true), false, context));
    EXPECT_EQ(LoadValue<std::string>(Json("text"), std::string(), context), "text");
    EXPECT_EQ(LoadValue<datatest::Mode>(Json("Drift"), datatest::Mode::Idle, context), datatest::Mode::Drift);
    EXPECT_EQ(LoadValue<datatest::Mode>(Json(1), datatest::Mode::Idle, context), datatest::Mode::Drive);
    // A list holds layer numbers, so 0 and 8 set bits 0 and 8. A plain number is taken as the bits
    // themselves, so 6 means layers 1 and 2.
    EXPECT_EQ(LoadValue<engine::LayerMask>(Json::array({0, 8}), {}, context).Bits, (1u << 0) | (1u << 8));
    EXPECT_EQ(LoadValue<engine::LayerMask>(Json(6), {}, context).Bits, 6u);
    EXPECT_EQ(log.Errors(), 0);
    EXPECT_EQ(context.ErrorCount(), 0);
}

TEST(FieldCodecTest, VectorsColoursAndRotations) {
    LoadContext context("test.json");
    LogCapture log;
    EXPECT_EQ(LoadValue<glm::vec3>(Json::array({1, 2, 3}), {}, context), glm::vec3(1, 2, 3));
    EXPECT_EQ(LoadValue<glm::vec2>(Json::array({4, 5}), {}, context), glm::vec2(4, 5));
    const engine::Color rgb = LoadValue<engine::Color>(Json::array({0.5, 0.25, 0}), {}, context);
    EXPECT_FLOAT_EQ(rgb.a, 1.f); // alpha defaults to opaque
    EXPECT_FLOAT_EQ(rgb.g, 0.25f);
    // Three numbers are angles in degrees, while four are a quaternion with w last: [0, 0, 0, 2]
    // has length 2 and comes out with w = 1.
    const glm::quat yaw = LoadValue<glm::quat>(Json::array({0, 90, 0}), {}, context);
    const glm::vec3 forward = yaw * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1.f, 1e-5f); // positive yaw turns forward toward right
    const glm::quat whole = LoadValue<glm::quat>(Json::array({0, 0, 0, 2}), {}, context);
    EXPECT_NEAR(whole.w, 1.f, 1e-6f); // normalised
    EXPECT_EQ(log.Errors(), 0);
}

// Loads into a field holding `initial` and tells whether the field still holds it.
template <class T>
std::function<bool(const Json&, LoadContext&)> Keeps(T initial) {
    // The lambda holds its own copy of `initial`, so it stays usable after Keeps returns. T needs
    // an equality operator, and it picks the codec: the byte case names its type because a plain 7
    // would test int.
    return [initial](const Json& value, LoadContext& context) { return LoadValue<T>(value, initial, context) == initial; };
}

// One load that must be refused, with a check that the field kept its value and the text its error
// line must contain.
struct BadValue {
    const char* Kind;
    Json Value;
    std::function<bool(const Json&, LoadContext&)> KeepsDefault;
    const char* Fragment;
};

TEST(FieldCodecTest, WrongKindsLogFileAndPathAndKeepTheDefault) {
    const std::vector<BadValue> cases = {
        {"float", Json("heavy"), Keeps(1.5f), "expected a number, got a string"},
        {"int", Json(2.5), Keeps(4), "expected a whole number"},
        {"byte", Json(300), Keeps<unsigned char>(7), "300 is outside 0..255"},
        {"bool", Json(1), Keeps(true), "expected true or false"},
        {"string", Json(4), Keeps(std::string("keep")), "expected a string"},
        {"enum name", Json("Sideways"), Keeps(datatest::Mode::Drive),
         "unknown value 'Sideways' (expected one of: Idle, Drive, Drift)"},
        {"enum number", Json(3), Keeps(datatest::Mode::Drive), "enum value 3 is not defined"},
        {"vec3 size", Json::array({1, 2}), Keeps(glm::vec3(9)), "expected a list of 3 numbers, got 2 values"},
        {"vec3 element", Json::array({1, "x", 3}), Keeps(glm::vec3(9)), "expected a number"},
        {"mask layer", Json::array({32}), Keeps(engine::LayerMask{5}), "32 is outside 0..31"},
        {"list", Json(3), Keeps(std::vector<float>{1.f}), "expected a list"},
        {"record", Json(3),
         [](const Json& value, LoadContext& context) {
             // The record has no equality operator for Keeps to use, so its Speed is compared with
             // the default of 3.
             return LoadValue<datatest::ProbeConfig>(value, {}, context).Speed == 3.f;
         },
         "expected an object"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.Kind);
        // A new capture and context for each case, so that exactly one error can be demanded of
        // it.
        LogCapture log;
        LoadContext context("scenes/Track.json");
        // Each step adds one part to the path, here giving /objects/2. They are named variables so
        // that they live through the load below.
        engine::JsonStep step(context, "objects");
        engine::JsonStep index(context, std::size_t{2});
        EXPECT_TRUE(bad.KeepsDefault(bad.Value, context));
        // This has to stop the test on failure, because front() needs a line to exist.
        ASSERT_EQ(log.Errors(), 1);
        const std::string& line = log.Lines().front().Message;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The path may go on after /objects/2, as when a list element adds its own index.
        EXPECT_EQ(line.rfind("scenes/Track.json: /objects/2", 0), 0u) << line;
        EXPECT_NE(line.find(bad.Fragment), std::string::npos) << line;
    }
}

TEST(FieldCodecTest, CurvesAcceptCompactAndNamedKeys) {
    LoadContext context("test.json");
    const auto compact = LoadValue<engine::AnimationCurve>(Json::parse(R"({"keys": [[1, 10], [0, 0, 0, 0]]})"), {}, context);
    ASSERT_EQ(compact.Keys.size(), 2u);
    EXPECT_FLOAT_EQ(compact.Keys[0].Time, 0.f); // sorted by time
    const auto named = LoadValue<engine::AnimationCurve>(
        Json::parse(R"([{"time": 0, "value": 2, "out": 1}, {"time": 2, "value": 4, "in": 1}])"), {}, context);
    // The value rises from 2 to 4 over two units of time, a slope of 1, and both tangents are 1 as
    // well. The curve is therefore a straight line, and time 1 gives 3.
    EXPECT_FLOAT_EQ(named.Evaluate(1.f), 3.f);
    EXPECT_EQ(context.ErrorCount(), 0);

    engine::SaveContext save;
    const Json saved = engine::FieldCodec<engine::AnimationCurve>::Save(named, save);
    const auto again = LoadValue<engine::AnimationCurve>(saved, {}, context);
    ASSERT_EQ(again.Keys.size(), 2u);
    EXPECT_FLOAT_EQ(again.Keys[1].InTangent, 1.f);

    // Keys with weights: six numbers each, all kept.
    const auto weighted = LoadValue<engine::AnimationCurve>(
        Json::parse(R"({"keys": [[0, 0, -0.8, -0.8, 0, 0.8], [1, 1, -1.4, -1.4, 0.7, -0.1]]})"), {}, context);
    ASSERT_EQ(weighted.Keys.size(), 2u);
    EXPECT_FLOAT_EQ(weighted.Keys[0].OutWeight, 0.8f);
    EXPECT_FLOAT_EQ(weighted.Keys[1].InWeight, 0.7f);
    // A weight below zero is kept as written, not clamped.
    EXPECT_FLOAT_EQ(weighted.Keys[1].OutWeight, -0.1f);
    EXPECT_EQ(context.ErrorCount(), 0);
}

TEST(FieldCodecTest, InfinitySurvivesARoundTrip) {
    engine::SaveContext save;
    const Json saved = engine::FieldCodec<float>::Save(std::numeric_limits<float>::infinity(), save);
    // JSON has no number for infinity, so it is saved as a word that the loader reads back.
    EXPECT_EQ(saved, Json("inf"));
    LoadContext context("test.json");
    EXPECT_TRUE(std::isinf(LoadValue<float>(saved, 0.f, context)));
}

} // namespace
