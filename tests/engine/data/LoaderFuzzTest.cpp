// The loader's fuzz inputs, replayed as a test: every content fixture, mutated many times
// with a fixed seed (bit flips, cut ends, spliced bytes, swapped values), must load or fail
// with error lines, never crash, and leave no objects behind.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/data/LoadContext.h"
#include "engine/data/Resources.h"
#include "tests/fixtures/LoaderFuzzInput.h"

namespace {

std::vector<std::string> Corpus() {
    std::vector<std::string> files;
    const auto root = std::filesystem::path(WHEELHOUSE_SOURCE_DIR) / "tests/fixtures/content";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream stream(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        files.push_back(text.str());
    }
    return files;
}

std::string Mutate(std::string text, engine::Random& random) {
    // Besides broken values: prefab paths that close loops or nest instances, and instance
    // nodes dropped into child lists.
    static const std::vector<std::string> values = {
        "null", "-1", "1e309", "\"inf\"", "[]", "{}", "\"#\"", "\"#../x\"", "\"prefabs/Crate#Lid:Probe[9]\"", "true",
        "\"prefabs/CycleA\"", "\"prefabs/nest/Cart\"", "[{\"prefab\": \"prefabs/nest/Wheel\", \"name\": \"View\"}]",
        "[{\"prefab\": \"prefabs/CycleSelf\"}, {\"name\": \"Tyre\", \"remove\": true}]"};
    const int edits = random.Range(1, 4);
    for (int i = 0; i < edits && !text.empty(); ++i) {
        const auto at = static_cast<std::size_t>(random.Range(0, static_cast<int>(text.size())));
        switch (random.Range(0, 4)) {
        case 0: text[at] = static_cast<char>(text[at] ^ (1 << random.Range(0, 8))); break;
        case 1: text.resize(at); break;
        case 2: text.insert(at, text.substr(static_cast<std::size_t>(random.Range(0, static_cast<int>(text.size()))), 12)); break;
        default: {
            // Replace the next value after a colon, keeping the syntax valid more often.
            const auto colon = text.find(':', at);
            if (colon == std::string::npos) break;
            const auto end = text.find_first_of(",}]", colon);
            if (end == std::string::npos) break;
            text.replace(colon + 1, end - colon - 1, values[static_cast<std::size_t>(random.Range(0, static_cast<int>(values.size())))]);
        }
        }
    }
    return text;
}

TEST(LoaderFuzzTest, MutatedContentNeverCrashesTheLoader) {
    engine::Runtime::Get().Reset();
    engine::Log::SetEchoToStderr(false);
    engine::LogCapture log;
    engine::Random random(20261222);
    const auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 8u);
    // What the inputs reached: the syntax check only, the loader's error lines, or a clean load.
    int unparsed = 0, reported = 0, clean = 0;
    for (int round = 0; round < 300; ++round) {
        for (const auto& file : corpus) {
            const std::string input = Mutate(file, random);
            log.Clear(); // keep memory flat and count this input's lines alone
            testing_support::LoadFuzzInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
            ASSERT_EQ(engine::Runtime::Get().ActiveScene().ObjectCount(), 0u) << input;
            if (engine::Json::parse(input, nullptr, false).is_discarded()) ++unparsed;
            else if (log.Errors() > 0) ++reported;
            else ++clean;
        }
    }
    engine::Log::SetEchoToStderr(true);
    // Most mutations break the JSON syntax; enough must get past it to exercise the loader
    // itself: one in twenty refused with error lines, and one in a hundred still loading cleanly.
    const int total = unparsed + reported + clean;
    EXPECT_GT(reported, total / 20);
    EXPECT_GT(clean, total / 100);
    engine::Runtime::Get().Reset();
}

TEST(LoaderFuzzTest, NestedInstancesAndLoopsAreReportedOnce) {
    engine::Runtime::Get().Reset();
    engine::Resources::UnloadAll(); // a loop is reported when its prefabs are first built
    engine::Log::SetEchoToStderr(false);
    engine::LogCapture log;
    // An instance whose override names nothing of the wheel adds a child; a loop is refused.
    const std::string input = R"({"type": "Prefab", "root": {"name": "Yard", "children": [
        {"prefab": "prefabs/nest/Wheel", "children": [{"name": "Spare", "components": [{"type": "Probe", "Peer": "#Wheel/View/Tyre"}]}]},
        {"prefab": "prefabs/CycleSelf"}]}})";
    testing_support::LoadFuzzInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    engine::Log::SetEchoToStderr(true);
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_EQ(log.CountContaining(engine::LogLevel::Error, "prefabs/CycleSelf -> prefabs/CycleSelf"), 1);
    EXPECT_EQ(engine::Runtime::Get().ActiveScene().ObjectCount(), 0u);
    engine::Runtime::Get().Reset();
}

TEST(LoaderFuzzTest, CorruptedInputsAreReported) {
    engine::Runtime::Get().Reset();
    engine::Log::SetEchoToStderr(false);
    engine::LogCapture log;
    const std::string input = R"({"type": "Scene", "objects": [{"name": 3, "components": [{"type": "Probe", "Mass": []}]}]})";
    testing_support::LoadFuzzInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    engine::Log::SetEchoToStderr(true);
    EXPECT_EQ(log.Errors(), 2);
    engine::Runtime::Get().Reset();
}

} // namespace
