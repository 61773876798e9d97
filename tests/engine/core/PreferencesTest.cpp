/*
 * Checks that integer preferences are kept in memory and written to a JSON file on each change,
 * and that a missing, damaged or unwritable file leads to defaults or a logged error instead of a
 * failure. Preferences is shared static state, so the fixture points it at a file in a new folder
 * before each test, and calling SetFile again on the same path stands in for restarting the game.
 * LogCapture collects the messages. The last test covers how the default path follows from the
 * environment, using ScopedEnvironment to put the variables back.
 */
#include "engine/core/Preferences.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which the check that a damaged file stays untouched
// relies on. A missing file reads as an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::ostringstream contents;
    contents << input.rdbuf();
    return contents.str();
}

// The stream closes on return, so the text is on its way to the file before a following SetFile
// reads it.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream output(file, std::ios::binary | std::ios::trunc);
    output << text;
}

// Every test gets its own empty folder and never touches the real preferences file.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // The test name plus a clock reading keeps the folder apart from those of other tests and
        // from leftovers of earlier runs.
        _Folder = fs::temp_directory_path() /
                  ("wheelhouse-preferences-" + std::string(info->name()) + "-" + std::to_string(stamp));
        fs::create_directories(_Folder);
        _File = _Folder / "preferences.json";
        Log::SetEchoToStderr(false);
        Preferences::SetFile(_File);
    }

    void TearDown() override {
        Log::SetEchoToStderr(true);
        // With an error code remove_all reports failure without throwing, so a failed cleanup does
        // not fail the test.
        std::error_code error;
        fs::remove_all(_Folder, error);
    }

    // Directory order is unspecified, so a test that expects more than one entry would have to
    // sort the names first.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(_Folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fs::path _Folder;
    fs::path _File;
};

TEST_F(PreferencesTest, MissingFileGivesDefaultsQuietlyAndCreatesNothing) {
    // SetUp has already called SetFile once, before this capture existed; the call is repeated so
    // that messages from loading would be seen.
    LogCapture log;
    Preferences::SetFile(_File);
    EXPECT_EQ(Preferences::GetInt("volume", 80), 80);
    EXPECT_FALSE(Preferences::HasKey("volume"));
    // Deleting a key that is not there must not count as a change, or it would create the file.
    Preferences::DeleteKey("volume");
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(PreferencesTest, ValuesSurviveARestart) {
    Preferences::SetInt("volume", 65);
    Preferences::SetInt("camera", -3);
    // The lowest int checks that the sign and full width survive the trip through JSON text.
    Preferences::SetInt("extreme", INT_MIN);
    Preferences::SetInt("volume", 70);

    Preferences::SetFile(_File); // what a fresh start of the game does
    EXPECT_EQ(Preferences::GetInt("volume", 0), 70);
    EXPECT_EQ(Preferences::GetInt("camera", 0), -3);
    EXPECT_EQ(Preferences::GetInt("extreme", 0), INT_MIN);
    EXPECT_TRUE(Preferences::HasKey("camera"));
    EXPECT_EQ(Preferences::GetInt("absent", 9), 9);
}

TEST_F(PreferencesTest, EveryChangeIsWrittenAsAJsonObject) {
    Preferences::SetInt("laps", 3);
    // The file is read straight after the change: no separate save call exists in this sequence,
    // so SetInt must have written it.
    EXPECT_EQ(nlohmann::json::parse(ReadText(_File)), nlohmann::json({{"laps", 3}}));
    Preferences::SetInt("track", 2);
    EXPECT_EQ(nlohmann::json::parse(ReadText(_File)), nlohmann::json({{"laps", 3}, {"track", 2}}));
    Preferences::DeleteKey("laps");
    EXPECT_EQ(nlohmann::json::parse(ReadText(_File)), nlohmann::json({{"track", 2}}));
    Preferences::DeleteAll();
    // Deleting everything leaves an empty object in the file; the file itself stays.
    EXPECT_EQ(nlohmann::json::parse(ReadText(_File)), nlohmann::json::object());

    Preferences::SetFile(_File);
    EXPECT_FALSE(Preferences::HasKey("track"));
}

TEST_F(PreferencesTest, AtomicWriteLeavesNoTemporaryFile) {
    for (int i = 0; i < 5; ++i) {
        Preferences::SetInt("key" + std::to_string(i), i);
    }
    Preferences::DeleteKey("key0");
    // Six writes have happened by now, so a temporary file left behind by one of them would be
    // listed here.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"preferences.json"});
}

TEST_F(PreferencesTest, CreatesMissingFolders) {
    const fs::path nested = _Folder / "a" / "b" / "preferences.json";
    Preferences::SetFile(nested);
    Preferences::SetInt("x", 1);
    ASSERT_TRUE(fs::is_regular_file(nested));
    Preferences::SetFile(nested);
    EXPECT_EQ(Preferences::GetInt("x", 0), 1);
}

TEST_F(PreferencesTest, DamagedFileGivesDefaultsAndOneError) {
    struct Case {
        const char* Name;
        const char* Text;
        std::optional<int> Readable; // value of "good" if it survives
    };
    // A value nested 30,000 levels deep is one more value that is not an integer.
    const std::string deep = "{\"good\": 1, \"volume\": " + std::string(30000, '[') + std::string(30000, ']') + "}";
    // When the text parses as an object, only the unusable entries are lost and "good" keeps its
    // 1; otherwise nothing survives. 4294967296 is 2^32, which would turn into 0 if it were cut to
    // 32 bits, and 1e39 fits a double but not a float. The table holds a pointer into the string
    // deep, which has to outlive it.
    const Case cases[] = {
        {"syntax error", "{\"good\": 1, \"volume\": ", std::nullopt},
        {"empty", "", std::nullopt},
        {"not an object", "[1, 2, 3]", std::nullopt},
        {"string value", "{\"good\": 1, \"volume\": \"loud\"}", 1},
        {"fraction and bool", "{\"good\": 1, \"volume\": 2.5, \"mute\": true}", 1},
        {"out of int range", "{\"good\": 1, \"volume\": 4294967296}", 1},
        {"binary garbage", "\x01\xff\xfe{", std::nullopt},
        {"beyond the float range", "{\"good\": 1, \"volume\": 1e39}", 1},
        {"beyond the double range", "{\"good\": 1, \"volume\": 1e400}", std::nullopt}, // a syntax error to the parser
        {"huge whole number", "{\"good\": 1, \"volume\": -1e308}", 1},
        {"infinity as a word", "{\"good\": 1, \"volume\": \"inf\"}", 1},
        {"below the int range", "{\"good\": 1, \"volume\": -9223372036854775809}", 1},
        {"nested deep", deep.c_str(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteText(_File, c.Text);
        LogCapture log;
        // The pass before left "volume" at 60 in memory, so getting the default 50 below also
        // shows that SetFile drops old values.
        Preferences::SetFile(_File);
        EXPECT_EQ(Preferences::GetInt("volume", 50), 50);
        // Expects 1 where the entry survives and the default -1 where the whole file was rejected.
        EXPECT_EQ(Preferences::GetInt("good", -1), c.Readable.value_or(-1));
        EXPECT_FALSE(Preferences::HasKey("volume"));

        // Must stop the test on a mismatch, because the first line is indexed just below.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Errors(), 1);
        const std::string& message = log.Lines()[0].Message;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(message.rfind("Preferences file " + _File.string() + " is damaged (", 0), 0u) << message;
        EXPECT_NE(message.find("); using defaults"), std::string::npos) << message;

        // Reading never repairs the file; only the next change rewrites it.
        EXPECT_EQ(ReadText(_File), c.Text);
        Preferences::SetInt("volume", 60);
        EXPECT_EQ(nlohmann::json::parse(ReadText(_File))["volume"], 60);
        // Still the one error from loading: replacing the damaged file logs nothing more.
        EXPECT_EQ(log.Errors(), 1);
    }
}

TEST_F(PreferencesTest, FailedWriteIsLoggedAndKeepsTheValueInMemory) {
    // A regular file where the folder should be makes every write fail.
    WriteText(_Folder / "blocker", "");
    // No folder can be created beneath a regular file, so this fails whatever permissions the test
    // runs with.
    Preferences::SetFile(_Folder / "blocker" / "preferences.json");
    // Opened after SetFile, so the count below covers only the write and the read.
    LogCapture log;
    Preferences::SetInt("volume", 42);
    EXPECT_EQ(Preferences::GetInt("volume", 0), 42);
    EXPECT_EQ(log.Errors(), 1);
    EXPECT_EQ(log.CountContaining(LogLevel::Error, "Could not write preferences file"), 1);
}

// Sets or clears an environment variable for one scope.
class ScopedEnvironment {
public:
    // A null value unsets the variable, which is not the same as setting it to an empty string.
    // The previous value is copied because the pointer from getenv may become invalid once the
    // environment changes.
    ScopedEnvironment(const char* name, const char* value) : _Name(name) {
        if (const char* previous = std::getenv(name)) {
            _Previous = previous;
        }
        Apply(value);
    }
    // Restores the old value, or removes the variable if it did not exist before.
    ~ScopedEnvironment() { Apply(_Previous ? _Previous->c_str() : nullptr); }
    // A copy would restore the variable a second time, at the end of its own scope.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Apply(const char* value) {
        if (value != nullptr) {
            ::setenv(_Name.c_str(), value, 1);
        } else {
            ::unsetenv(_Name.c_str());
        }
    }

    std::string _Name;
    std::optional<std::string> _Previous;
};

// SDL's preference folder (which SDL makes when missing), with the XDG rules on top.
TEST(PreferencesDefaultFileTest, FollowsTheDataHomeRules) {
    const fs::path root = fs::path(testing::TempDir()) / ("wheelhouse-data-home-" + std::to_string(::getpid()));
    // These strings must outlive the table below, which keeps pointers to their characters.
    const std::string data = (root / "data").string(), driver = (root / "home").string();
    struct Case {
        const char* DataHome;
        const char* Home;
        fs::path Expected;
    };
    // An absolute data home wins. An empty, unset or relative one falls back to .local/share under
    // the home folder, and with neither variable set the file lands in the current folder.
    const Case cases[] = {
        {data.c_str(), driver.c_str(), fs::path(data) / "wheelhouse" / "preferences.json"},
        {"", driver.c_str(), fs::path(driver) / ".local" / "share" / "wheelhouse" / "preferences.json"},
        {nullptr, driver.c_str(), fs::path(driver) / ".local" / "share" / "wheelhouse" / "preferences.json"},
        {"relative/dir", driver.c_str(), fs::path(driver) / ".local" / "share" / "wheelhouse" / "preferences.json"},
        {nullptr, nullptr, fs::path(".") / "wheelhouse-preferences.json"},
    };
    for (const Case& c : cases) {
        // Both guards end with the pass, so one case cannot leak its variables into the next.
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.DataHome);
        ScopedEnvironment home("HOME", c.Home);
        EXPECT_EQ(Preferences::DefaultFile(), c.Expected);
    }
    // The test creates no folder and writes no preference, so asking for the default path must
    // have made it.
    EXPECT_TRUE(fs::is_directory(fs::path(data) / "wheelhouse")) << "the folder is made";
    EXPECT_FALSE(fs::exists("relative")) << "a relative data home makes nothing";
    fs::remove_all(root);
}

} // namespace
} // namespace engine
