// Bakes the surface data of painted terrains into scene files:
//   surfacebake [--content DIR]... SCENE_FILE...
// Each file is loaded as the game loads it (prefabs, meshes and settings come from the
// content folders: the given ones, else the repository's and the build's generated one),
// its terrain markers are baked, and the file is rewritten in place, keeping its key order
// and indentation, when at least one terrain was baked. Prints "<file>: N terrains baked"
// per file; exits 1 when a file cannot be read, parsed or written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "game/core/TerrainSurfaceBake.h"
#include "game/game/GameTypes.h"

#ifndef WHEELHOUSE_CONTENT_DIR
#define WHEELHOUSE_CONTENT_DIR "content"
#endif

namespace {

constexpr const char* Usage = "usage: surfacebake [--content DIR]... SCENE_FILE...";

struct Layout {
    int Indent = -1; // nlohmann's "compact" when the file is on one line
    char IndentChar = ' ';
    bool FinalNewline = false;
};

// The file's own layout, taken from its first indented line, so a rewrite stays a small diff.
Layout LayoutOf(std::string_view text) {
    Layout layout;
    layout.FinalNewline = !text.empty() && text.back() == '\n';
    for (std::size_t line = text.find('\n'); line != std::string_view::npos; line = text.find('\n', line + 1)) {
        const std::size_t start = line + 1;
        const std::size_t end = text.find_first_not_of(" \t", start);
        if (end == std::string_view::npos || end == start) continue;
        layout.IndentChar = text[start];
        layout.Indent = static_cast<int>(end - start);
        break;
    }
    return layout;
}

bool ReadText(const std::filesystem::path& file, std::string& text) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return false;
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    text = buffer.str();
    return !stream.bad();
}

// Temporary file beside the target, then a rename: a reader never sees half a scene.
bool WriteAtomically(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temporary = file;
    temporary += ".surfacebake.tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        stream << text;
        stream.flush();
        if (!stream) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

// One file; false when it cannot be read, parsed or written.
bool BakeFile(const std::string& file) {
    std::string text;
    if (!ReadText(file, text)) {
        engine::Log::Error(file + ": file cannot be read");
        return false;
    }
    // Ordered, so keys keep their places when the file is written back.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        engine::Log::Error(file + ": JSON syntax error");
        return false;
    }
    const int baked = game::BakeTerrainSurfaces(document, file);
    if (baked > 0) {
        const Layout layout = LayoutOf(text);
        std::string output = document.dump(layout.Indent, layout.IndentChar);
        if (layout.FinalNewline) output += '\n';
        if (!WriteAtomically(file, output)) {
            engine::Log::Error(file + ": file cannot be written");
            return false;
        }
    }
    std::printf("%s: %d terrains baked\n", file.c_str(), baked);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> folders;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--content") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "surfacebake: --content needs a folder\n%s\n", Usage);
                return 2;
            }
            folders.emplace_back(argv[++i]);
        } else if (argument == "--help" || argument == "-h") {
            std::printf("%s\n", Usage);
            return 0;
        } else {
            files.emplace_back(argument);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "%s\n", Usage);
        return 2;
    }
    if (folders.empty()) {
        folders.emplace_back(WHEELHOUSE_CONTENT_DIR);
        folders.emplace_back(WHEELHOUSE_GENERATED_CONTENT_DIR);
    }
    engine::Resources::SetContentFolders(folders);

    // Every type a scene may name, as the game registers them, so scenes load without gaps.
    game::RegisterGameTypes();
    // A content step must not depend on a sound card.
    engine::AudioSystem::SetDefaultConfig({.Output = engine::AudioOutput::Null});

    bool ok = true;
    for (const std::string& file : files) ok = BakeFile(file) && ok;
    return ok ? 0 : 1;
}
