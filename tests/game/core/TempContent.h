#pragma once
// A content folder of its own for one test: files are written on demand and the folder is
// removed afterwards. Installing it makes it the only content folder and empties the asset
// cache, so nothing leaks between tests.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "engine/data/Resources.h"

namespace gametest {

class TempContent {
public:
    TempContent() {
        static std::atomic<int> counter{0};
        _Root = std::filesystem::temp_directory_path() /
                ("wheelhouse-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(_Root);
        _PreviousFolders = engine::Resources::ContentFolders();
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders({_Root});
    }
    ~TempContent() {
        engine::Resources::UnloadAll();
        engine::Resources::SetContentFolders(_PreviousFolders);
        std::error_code ignored;
        std::filesystem::remove_all(_Root, ignored);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    // Writes (or overwrites) the file behind `contentPath` ("settings/GameSettings").
    void Write(std::string_view contentPath, std::string_view text) const {
        const std::filesystem::path file = _Root / (std::string(contentPath) + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    const std::filesystem::path& Root() const { return _Root; }

private:
    std::filesystem::path _Root;
    std::vector<std::filesystem::path> _PreviousFolders;
};

} // namespace gametest
