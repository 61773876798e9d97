/*
 * Writes deeply nested scenes and prefabs as temporary content, loads them through SceneSerializer
 * and compares the logged errors with the exact expected text. The string builders at the top make
 * the nested JSON and the matching object paths, so that a case can sit right at a limit or just
 * past it. Each table row carries its input and its expected outcome, and one parameterised body
 * runs the rows. Two tests stand apart: one loads a scene file that is too deep as a whole, the
 * other calls FirstTooDeep directly on small documents.
 */
#include "engine/data/NestingLimits.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data/Prefab.h"
#include "engine/data/SceneSerializer.h"
#include "tests/engine/data/DataFixture.h"
#include "tests/game/core/TempContent.h"

namespace {

using engine::LogLevel;
using engine::NestingLimits;

// `levels` objects, each the only child of the one before, named L1, L2, ...
std::string ObjectChain(int levels) {
    // The first loop leaves an object and a list open per level, the second closes them in pairs,
    // so the text balances for any count. Two levels give {"name": "L1", "children": [{"name":
    // "L2", "children": []}]}.
    std::string text;
    for (int i = 1; i <= levels; ++i) text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    for (int i = 1; i <= levels; ++i) text += "]}";
    return text;
}

// Spells the JSON pointer of a deep node in the expected errors: "/children/0" taken twice gives
// "/children/0/children/0", and zero times adds nothing.
std::string Repeat(const std::string& step, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += step;
    return text;
}

// The path by which Find reaches the innermost object of ObjectChain(levels): 3 gives L1/L2/L3.
// Counts start at 1, as L1 is there in any case.
std::string ChainPath(int levels) {
    std::string path = "L1";
    for (int i = 2; i <= levels; ++i) path += "/L" + std::to_string(i);
    return path;
}

// One table row: what goes on disk, what the scene holds and what must come of it. Name becomes
// part of the test's name, so it has to be unique and made of letters, digits or underscores.
struct NestingCase {
    std::string Name;
    // Null when the case needs no prefab files.
    std::function<void(const gametest::TempContent&)> Write; // the files besides scenes/Main
    std::string Objects;                  // the objects of scenes/Main besides {"name": "Kept"}
    std::vector<std::string> Lines;       // every error line, in order
    std::vector<std::string> Present;     // objects that still load
    std::vector<std::string> Absent;      // objects left out
};

class NestingLimitsTest : public datatest::DataFixture, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(NestingLimitsTest, RefusesWithOneLineAndTheRestLoads) {
    const NestingCase& fault = GetParam();
    const gametest::TempContent content;
    if (fault.Write) fault.Write(content);
    // Kept comes first, so the case's own objects start at /objects/1 in the expected errors. The
    // comma is added only when there are such objects, because JSON allows none before the closing
    // bracket.
    content.Write("scenes/Main", R"({"type": "Scene", "objects": [{"name": "Kept"})" +
                                     (fault.Objects.empty() ? "" : ", " + fault.Objects) + "]}");
    // Loading succeeds in every row: a refused object or prefab costs its own branch, not the
    // scene.
    ASSERT_TRUE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Main"));
    // The whole list is compared, so an extra, missing or reordered line fails as surely as a
    // wrong one.
    const std::vector<std::string> errors = Logged.Messages(LogLevel::Error);
    EXPECT_EQ(errors, fault.Lines);
    EXPECT_NE(CurrentScene().Find("Kept"), nullptr);
    for (const std::string& path : fault.Present) EXPECT_NE(CurrentScene().Find(path), nullptr) << path;
    // Guards against a part that is reported but built all the same.
    for (const std::string& path : fault.Absent) EXPECT_EQ(CurrentScene().Find(path), nullptr) << path;
}

// Prefabs/Nest<i> holds an instance of Nest<i+1> as its root's only child, `count` long.
void WriteInstanceChain(const gametest::TempContent& content, int count) {
    for (int i = 0; i < count; ++i) {
        // The last file gets no children, so the chain ends in a plain object and not in a
        // reference to an unwritten file. For a count of 2, Nest0 is N0 holding an instance of
        // Nest1, and Nest1 is N1 alone.
        const std::string next = i + 1 < count ? R"(, "children": [{"prefab": "prefabs/Nest)" + std::to_string(i + 1) + R"("}])" : "";
        content.Write("prefabs/Nest" + std::to_string(i),
                      R"({"type": "Prefab", "root": {"name": "N)" + std::to_string(i) + "\"" + next + "}}");
    }
}

// Prefabs/Chain<i> is a variant of Chain<i+1>, `count` long; the last has the root.
void WriteBaseChain(const gametest::TempContent& content, int count) {
    // Stops one short of `count`: for 200, Chain0 to Chain198 are variants and Chain199 is written
    // after the loop. No variant names a root, so the object called Chained proves that the chain
    // was followed to its end. `count` must be at least 1.
    for (int i = 0; i + 1 < count; ++i) {
        content.Write("prefabs/Chain" + std::to_string(i),
                      R"({"type": "Prefab", "base": "prefabs/Chain)" + std::to_string(i + 1) + R"("})");
    }
    content.Write("prefabs/Chain" + std::to_string(count - 1), R"({"type": "Prefab", "root": {"name": "Chained"}})");
}

// The instance nodes carry no name of their own, so each object goes by its prefab's root name: 3
// gives N0/N1/N2.
std::string NestPath(int count) {
    std::string path = "N0";
    for (int i = 1; i < count; ++i) path += "/N" + std::to_string(i);
    return path;
}

// The paths and messages below are computed from these, so they follow the limits. At namespace
// scope they need no capture in the lambdas.
const int Objects = NestingLimits::MaxObjectDepth;
const int Instances = NestingLimits::MaxInstanceNesting;
const int Bases = NestingLimits::MaxBaseChain;

// The object, instance and base limits each have a case at the limit, which must log nothing, and
// one past it. In the object case /objects/1 is L1, so `Objects` repeats of /children/0 lead to
// L(Objects + 1), the first object refused. Instances count from Nest0, so Nest(Instances - 1) is
// the last one placed and its child is left out. Chain0 is not its own base, so Bases + 1 files
// make a chain of exactly `Bases` bases.
INSTANTIATE_TEST_SUITE_P(
    Cases, NestingLimitsTest,
    ::testing::Values(
        // Within the JSON limit but past the object limit: the object past it and what it
        // holds are left out, the levels above it load.
        NestingCase{"ObjectsDeeperThanTheObjectLimit", nullptr, ObjectChain(Objects + 10),
                    {"scenes/Main: /objects/1" + Repeat("/children/0", Objects) + ": objects nested more than " +
                     std::to_string(Objects) + " levels deep; this one and what it holds are left out"},
                    {ChainPath(Objects)},
                    {ChainPath(Objects + 1)}},
        NestingCase{"ObjectsAtTheObjectLimit", nullptr, ObjectChain(Objects), {}, {ChainPath(Objects)}, {}},
        // An instance adds its own levels to the depth of the place it is put.
        NestingCase{"InstanceBelowDeepObjects",
                    [](const gametest::TempContent& content) {
                        // Three levels, of which the last must fall past the limit once the
                        // instance is placed.
                        content.Write("prefabs/Tall", R"({"type": "Prefab", "root": )" + ObjectChain(3) + "}");
                    },
                    [] {
                        // Opens Objects - 2 levels, so the instance's root lands at depth Objects
                        // - 1. Were the limit 10, there would be 8 levels, then L1 of the prefab
                        // at 9, L2 at 10 and L3 at 11. L3 is therefore refused, and its pointer
                        // counts from the instance's root.
                        std::string text;
                        for (int i = 1; i < Objects - 1; ++i) text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
                        text += R"({"prefab": "prefabs/Tall"})";
                        for (int i = 1; i < Objects - 1; ++i) text += "]}";
                        return text;
                    }(),
                    {"scenes/Main (instance of 'prefabs/Tall'): /children/0/children/0: objects nested more than " +
                     std::to_string(Objects) + " levels deep; this one and what it holds are left out"},
                    {ChainPath(Objects - 2) + "/L1/L2"},
                    {ChainPath(Objects - 2) + "/L1/L2/L3"}},
        NestingCase{"InstancesNestedPastTheLimit", [](const gametest::TempContent& c) { WriteInstanceChain(c, 200); },
                    R"({"prefab": "prefabs/Nest0"})",
                    {"prefabs/Nest" + std::to_string(Instances - 1) +
                     ": /root/children/0/prefab: prefab instances nested more than " + std::to_string(Instances) +
                     " deep; 'prefabs/Nest" + std::to_string(Instances) + "' is left out"},
                    {NestPath(Instances)},
                    {NestPath(Instances + 1)}},
        NestingCase{"InstancesNestedToTheLimit",
                    [](const gametest::TempContent& c) { WriteInstanceChain(c, Instances); },
                    R"({"prefab": "prefabs/Nest0"})", {}, {NestPath(Instances)}, {}},
        NestingCase{"BaseChainPastTheLimit", [](const gametest::TempContent& c) { WriteBaseChain(c, 200); },
                    R"({"prefab": "prefabs/Chain0"}, {"name": "After"})",
                    {"prefabs/Chain0: /base: the base chain goes more than " + std::to_string(Bases) +
                         " bases deep (next: 'prefabs/Chain" + std::to_string(Bases + 1) + "')",
                     "scenes/Main: /objects/1/prefab: cannot load prefab 'prefabs/Chain0': the prefab cannot be built "
                     "(see the error above)"},
                    {"After"},
                    {"Chained"}},
        NestingCase{"BaseChainAtTheLimit", [](const gametest::TempContent& c) { WriteBaseChain(c, Bases + 1); },
                    R"({"prefab": "prefabs/Chain0"})", {}, {"Chained"}, {}},
        // A variant whose base holds an instance of the variant contains itself.
        NestingCase{"CycleThroughABaseAndAnInstance",
                    [](const gametest::TempContent& content) {
                        // Has no root of its own, so its tree is the one merged in from Holder.
                        // That is why the expected error places Holder's second child in
                        // prefabs/Variant.
                        content.Write("prefabs/Variant", R"({"type": "Prefab", "base": "prefabs/Holder"})");
                        content.Write("prefabs/Holder", R"({"type": "Prefab", "root": {"name": "Holder",
                            "children": [{"name": "Inside"}, {"prefab": "prefabs/Variant"}]}})");
                    },
                    R"({"prefab": "prefabs/Variant"})",
                    {"prefabs/Variant: /root/children/1/prefab: 'prefabs/Variant' contains itself: "
                     "prefabs/Variant -> prefabs/Variant"},
                    {"Holder/Inside"},
                    {}},
        // Past the JSON limit the file is refused whole: nothing of it can be read safely.
        NestingCase{"PrefabFileNestedPastTheJsonLimit",
                    [](const gametest::TempContent& content) {
                        // The document is depth 1 and its root 2, with 2 more for each
                        // /children/0. A limit of 256 gives 127 repeats and depth 256, so the
                        // `children` list after them is the first value past it.
                        content.Write("prefabs/Deep", R"({"type": "Prefab", "root": )" + ObjectChain(30000) + "}");
                    },
                    R"({"name": "Holder", "children": [{"prefab": "prefabs/Deep"}]})",
                    {"scenes/Main: /objects/1/children/0/prefab: cannot load prefab 'prefabs/Deep': /root" +
                     Repeat("/children/0", (NestingLimits::MaxJsonDepth - 2) / 2) + "/children: nested more than " +
                     std::to_string(NestingLimits::MaxJsonDepth) + " levels deep"},
                    {"Holder"},
                    {"Holder/L1"}}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return info.param.Name; });

class DeepFileTest : public datatest::DataFixture {};

// A scene nested 30,000 levels deep (children in children) is refused whole with one line
// naming the place past the limit, instead of overflowing the stack.
TEST_F(DeepFileTest, SceneNested30000LevelsIsRefusedWithOneLine) {
    const gametest::TempContent content;
    content.Write("scenes/Deep", R"({"type": "Scene", "objects": [{"name": "Kept"}, )" + ObjectChain(30000) + "]}");
    // False here, unlike the table's cases: the scene file itself breaks the limit, so even the
    // sound Kept object does not count.
    EXPECT_FALSE(engine::SceneSerializer::LoadScene(CurrentScene(), "scenes/Deep"));
    // The document is depth 1, its list 2, the second object 3, and each level of children 2 more.
    const std::string place = "/objects/1" + Repeat("/children/0", (NestingLimits::MaxJsonDepth - 2) / 2);
    // 127 repeats reach depth 3 + 2 * 127 = 257, the first past the limit. The message has 256
    // written out, so a change of MaxJsonDepth must be made here too.
    EXPECT_EQ(Logged.Count(LogLevel::Error, "scenes/Deep: " + place + ": nested more than 256 levels deep"), 1);
    EXPECT_EQ(Logged.Errors(), 1);
}

TEST(NestingLimitsDepthTest, NamesTheFirstValuePastTheLimit) {
    struct Case {
        std::string Json;
        int Limit;
        // The JSON pointer of the offending value, or nullopt when the document stays within the
        // limit.
        std::optional<std::string> Place;
    };
    // Depth starts at 1 for the document, and plain values do not count: at limit 2 the number at
    // /a/0 passes although it lies as deep as the object at /a/1, which is reported. In the
    // pointers a "/" inside a key is written ~1 and a "~" is written ~0.
    const std::vector<Case> cases = {
        {"1", 1, std::nullopt},
        {"[]", 1, std::nullopt},
        {"[[]]", 1, "/0"},
        {R"({"a": [1, {"b/c": {}}]})", 4, std::nullopt},
        {R"({"a": [1, {"b/c": {}}]})", 3, "/a/1/b~1c"},
        {R"({"a": [1, {"b/c": {}}]})", 2, "/a/1"},
        {R"({"x": 1, "a~b": [0, [], [[1]]]})", 3, "/a~0b/2/0"},
    };
    for (const Case& c : cases) {
        // Three rows share the same JSON, so the limit is printed as well to tell them apart.
        EXPECT_EQ(NestingLimits::FirstTooDeep(engine::Json::parse(c.Json), c.Limit), c.Place) << c.Json << " at " << c.Limit;
    }
}

} // namespace
