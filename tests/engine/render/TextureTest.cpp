/*
 * Loads textures from JSON descriptions and the PNG files they name, and checks the resulting
 * pixels and logged errors. Each test writes its own files into a temporary content folder, then
 * loads the asset by its path without the .json ending. Resources is shared state, so the fixture
 * unloads assets and redirects the content folders before a test, and unloads again and deletes
 * the folder after it.
 */
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/data/Resources.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Screenshot.h"
#include "tests/fixtures/RuntimeFixture.h"

namespace {

class TextureTest : public testing_support::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        engine::RegisterRenderTypes();
        // One folder per process: CTest runs the cases of this suite side by side.
        Folder = std::filesystem::path(testing::TempDir()) / ("wheelhouse_texture_content_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder / "textures");
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders({Folder});
    }
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Resources::UnloadAll();
        std::filesystem::remove_all(Folder);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // following Load. Writing a name again replaces its text.
    void Write(const std::string& path, const std::string& text) { std::ofstream(Folder / path) << text; }
    std::filesystem::path Folder;
};

TEST_F(TextureTest, ImageFilesLoadBottomRowFirst) {
    // Red bottom row, blue top row, as the renderer reads images back.
    ASSERT_TRUE(engine::Screenshot::SavePng((Folder / "textures/Stripes.png").string(), 1, 2,
                                            {255, 0, 0, 255, 0, 0, 255, 255}));
    Write("textures/Stripes.json", R"({"type": "Texture", "Image": "textures/Stripes.png", "Repeat": true})");
    auto* texture = engine::Resources::Load<engine::Texture>("textures/Stripes");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width, 1);
    EXPECT_EQ(texture->Height, 2);
    // PNG stores the top row first, so a loader that did not flip the rows would give blue before
    // red here.
    EXPECT_EQ(texture->Pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    EXPECT_GT(texture->Version(), 0u);
    EXPECT_EQ(Logged.Errors(), 0);
}

TEST_F(TextureTest, MissingOrUnsafeImagesGiveAWhitePixel) {
    struct Case {
        const char* Image;
        const char* Message;
    };
    const Case cases[] = {
        {"textures/Nowhere.png",
         "textures/Case: Image: 'textures/Nowhere.png' not found in the content folders; a white pixel is used"},
        {"../outside.png", "textures/Case: Image: '../outside.png' must be relative and stay inside the content "
                           "folder; a white pixel is used"},
    };
    for (const Case& c : cases) {
        // Both cases use the asset name textures/Case. Without unloading, the second could get the
        // first's texture, and without clearing, its log count could mix.
        engine::Resources::UnloadAll();
        Logged.Clear();
        Write("textures/Case.json", std::string(R"({"type": "Texture", "Image": ")") + c.Image + "\"}");
        auto* texture = engine::Resources::Load<engine::Texture>("textures/Case");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Pixels, (std::vector<std::uint8_t>{255, 255, 255, 255}));
        EXPECT_EQ(Logged.Count(engine::LogLevel::Error, c.Message), 1) << c.Image;
    }
}

} // namespace
