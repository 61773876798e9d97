/*
 * Checks whole-file reads and content look-ups against a real folder tree on disk. The fixture
 * builds two content folders that both hold sounds/hit.wav with different bytes, and points the
 * engine's folder list at them in order. Each test then reads or looks up through the engine, and
 * tear-down puts the earlier list back before it deletes the tree.
 */
#include "engine/data/ContentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/data/Resources.h"

namespace {

namespace fs = std::filesystem;

class ContentFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        Root = fs::path(testing::TempDir()) / ("wheelhouse-content-file-" + std::to_string(::getpid()));
        fs::create_directories(Root / "first" / "sounds");
        // A folder with a file's name. Creating it also creates second/sounds, which the streams
        // below need.
        fs::create_directories(Root / "second" / "sounds" / "folder.wav");
        // The explicit length of 7 keeps the zero byte and the two after it; without it the string
        // would end after "RIFF".
        std::ofstream(Root / "first" / "sounds" / "hit.wav", std::ios::binary) << std::string("RIFF\0\1\2", 7);
        std::ofstream(Root / "second" / "sounds" / "hit.wav", std::ios::binary) << "second";
        std::ofstream(Root / "second" / "sounds" / "only.wav", std::ios::binary) << "only here";
        // The folder list outlives this fixture, so it is saved here for tear-down to restore.
        Previous = engine::Resources::ContentFolders();
        engine::Resources::SetContentFolders({Root / "first", Root / "second"});
    }
    void TearDown() override {
        engine::Resources::SetContentFolders(Previous);
        fs::remove_all(Root);
    }
    fs::path Root;
    std::vector<fs::path> Previous;
};

TEST_F(ContentFileTest, ReadsWholeFilesByteForByteAndRefusesFolders) {
    const fs::path file = Root / "first" / "sounds" / "hit.wav";
    EXPECT_TRUE(engine::ContentFile::Exists(file));
    const std::optional<std::string> bytes = engine::ContentFile::Read(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::string("RIFF\0\1\2", 7)) << "binary, with its zero byte";

    std::string reason;
    EXPECT_FALSE(engine::ContentFile::Exists(Root / "first"));
    EXPECT_FALSE(engine::ContentFile::Read(Root / "first", &reason));
    EXPECT_EQ(reason, "is a folder");
    EXPECT_FALSE(engine::ContentFile::Exists(Root / "missing.wav"));
    // Emptied so that the last check sees a reason from the missing file and not the folder's.
    reason.clear();
    EXPECT_FALSE(engine::ContentFile::Read(Root / "missing.wav", &reason));
    EXPECT_FALSE(reason.empty());
}

TEST_F(ContentFileTest, ContentFilesAreFoundInFolderOrder) {
    struct Case {
        const char* Path;
        const char* Folder; // nullptr: not found
    };
    const Case cases[] = {
        {"sounds/hit.wav", "first"},        // the first folder wins
        {"sounds/only.wav", "second"},
        {"sounds/folder.wav", nullptr},     // a folder is not a file
        {"sounds/none.wav", nullptr},
        {"../first/sounds/hit.wav", nullptr}, // never outside the content folders
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        const std::optional<fs::path> found = engine::Resources::FindFile(c.Path);
        if (c.Folder == nullptr) {
            EXPECT_FALSE(found);
        } else {
            ASSERT_TRUE(found);
            // The full path tells which folder answered, since hit.wav exists in both.
            EXPECT_EQ(*found, Root / c.Folder / c.Path);
        }
    }
}

} // namespace
