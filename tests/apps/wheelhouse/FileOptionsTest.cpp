// Every file the command line names either works or ends the run with one clear line and a
// non-zero exit: a full disk, a folder where a file belongs, a path that cannot be made.
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/apps/wheelhouse/WheelhouseRun.h"

namespace {

using apptest::Occurrences;
using apptest::RunResult;
using apptest::Wheelhouse;

// Gives the folder that stands in for FOLDER in the cases. The process id keeps test processes
// running at the same time apart, and repeated calls within one process return the same path,
// since creating a folder that exists is not an error.
std::string Folder() {
    const std::string folder = testing::TempDir() + "wheelhouse-file-options-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    return folder;
}

// One command line and the message it must end with. NeedsPicture comes last with a default, so
// cases that draw nothing can leave it out.
struct FileCase {
    std::string Name;
    std::string Arguments; // after "--headless --seconds 0.3"
    std::string Line;      // the one line that says what went wrong
    bool NeedsPicture = false;
};

class FileOptionsTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileOptionsTest, FailsWithOneLineAndANonZeroExit) {
    const FileCase& item = GetParam();
    std::string arguments = item.Arguments;
    std::string line = item.Line;
    for (std::string* text : {&arguments, &line}) {
        // Both strings get the same path, so the expected message names the file the game was
        // given. The search restarts from the beginning after each replacement and ends only
        // because the folder's path does not itself contain FOLDER; 6 is that word's length.
        for (std::size_t at; (at = text->find("FOLDER")) != std::string::npos;) text->replace(at, 6, Folder());
    }
    const RunResult run = Wheelhouse("--headless --seconds 0.3 " + arguments);
    // This must come before the checks below: without a GL context the run cannot reach the
    // screenshot error, so the case is skipped, not failed.
    if (item.NeedsPicture && run.Output.find("No GL context") != std::string::npos) {
        GTEST_SKIP() << "no GL context on this machine";
    }
    EXPECT_EQ(run.ExitCode, 1) << run.Output;
    // Exactly one match is required, so a message that is missing fails and so does one printed
    // twice.
    EXPECT_EQ(Occurrences(run.Output, line), 1) << run.Output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileOptionsTest,
    ::testing::Values(
        FileCase{"TelemetryOnAFullDisk", "--telemetry /dev/full",
                 "Cannot write the telemetry file '/dev/full' (No space left on device)"},
        FileCase{"TelemetryIntoAFolder", "--telemetry FOLDER", "Cannot write the telemetry file 'FOLDER' (it is a folder)"},
        FileCase{"TelemetryInAMissingFolder", "--telemetry FOLDER/none/t.jsonl",
                 "Cannot write the telemetry file 'FOLDER/none/t.jsonl' (No such file or directory)"},
        FileCase{"InputScriptThatIsAFolder", "--input-script FOLDER", "FOLDER: the input script cannot be read (it is a folder)"},
        FileCase{"InputScriptThatIsMissing", "--input-script FOLDER/none.script",
                 "FOLDER/none.script: the input script cannot be read"},
        FileCase{"ContentFolderThatIsMissing", "--content FOLDER/none", "The content folder 'FOLDER/none' is not a folder"},
        FileCase{"ContentFolderThatIsAFile", "--content /dev/null", "The content folder '/dev/null' is not a folder"},
        FileCase{"SceneThatIsAFolder", "--scene FOLDER", "wheelhouse: cannot load the scene 'FOLDER'"},
        FileCase{"ScreenshotOnAFullDisk", "--screenshot /dev/full --screenshot-at 0.1 --width 64 --height 64",
                 "Screenshot '/dev/full': cannot be written (No space left on device)", true},
        FileCase{"ScreenshotInAMissingFolder", "--screenshot FOLDER/none/s.png --screenshot-at 0.1 --width 64 --height 64",
                 "Screenshot 'FOLDER/none/s.png': cannot be written (No such file or directory)", true},
        FileCase{"ScreenshotAfterTheRun", "--screenshot FOLDER/late.png --screenshot-at 5 --width 64 --height 64",
                 "The run ended before --screenshot-at", true}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.Name; });

} // namespace
