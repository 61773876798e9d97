// soundgen DESCRIPTIONS OUTPUT_DIR [STAMP]
// Renders every sound of the description file into OUTPUT_DIR/<name>.wav, then writes STAMP
// (one line per sound: name, kind, seconds, loop) so the build knows the work is done.
// Any problem in the descriptions is printed as "<file>:<line>: <what>" and fails the run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/soundgen/SoundRecipes.h"
#include "tools/soundgen/SoundSheet.h"
#include "tools/soundgen/WavWriter.h"

// Reads the description, then takes each sound through rendering, encoding and writing, while one
// stamp line per sound gathers in memory. Problems from parsing, creating the directory, rendering
// and writing share one list, which is printed at the end and gives exit code 1; a wrong argument
// count gives 2. The stamp file is opened only when that list is empty, so a failed description
// leaves an earlier stamp untouched.
int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: soundgen DESCRIPTIONS OUTPUT_DIR [STAMP]\n");
        return 2;
    }
    const std::filesystem::path descriptions = argv[1];
    const std::filesystem::path output = argv[2];
    std::ifstream stream(descriptions, std::ios::binary);
    if (!stream) {
        std::fprintf(stderr, "soundgen: cannot read %s\n", descriptions.string().c_str());
        return 1;
    }
    std::stringstream text;
    text << stream.rdbuf();

    std::vector<std::string> errors;
    const std::string fileName = descriptions.filename().string();
    const soundgen::SoundSheet sheet = soundgen::SoundSheet::Parse(text.str(), fileName, errors);
    std::error_code failure;
    std::filesystem::create_directories(output, failure);
    if (failure) errors.push_back("cannot create " + output.string() + ": " + failure.message());

    std::ostringstream stamp;
    std::size_t totalBytes = 0;
    for (const soundgen::SoundSpec& spec : sheet.Sounds) {
        // Parse errors thus prevent any rendering, and the first sound that fails ends the loop.
        // WAV files written before that stay in place.
        if (!errors.empty()) break;
        const std::string where = fileName + ":" + std::to_string(spec.Line) + ": " + spec.Name + ": ";
        std::string error;
        const soundgen::Signal samples = soundgen::SoundRecipes::Render(spec, sheet.SampleRate, error);
        if (!error.empty()) {
            errors.push_back(where + error);
            continue;
        }
        // Has to follow Render, because the keys count as read only once the recipe has asked for
        // them.
        for (const std::string& key : spec.UnreadKeys()) {
            errors.push_back(where + "the kind '" + spec.Kind + "' has no parameter '" + key + "'");
        }
        const std::vector<std::uint8_t> bytes = soundgen::WavWriter::Encode(samples, sheet.SampleRate);
        if (!soundgen::WavWriter::WriteIfChanged(output / (spec.Name + ".wav"), bytes, error)) errors.push_back(where + error);
        totalBytes += bytes.size();
        // The length in seconds is samples divided by rate: 44100 samples at 22050 Hz print as 2.
        stamp << spec.Name << ' ' << spec.Kind << ' ' << static_cast<double>(samples.size()) / sheet.SampleRate << ' '
              << (soundgen::SoundRecipes::Loops(spec.Kind) ? "loop" : "once") << '\n';
    }
    for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!errors.empty()) return 1;

    if (argc == 4) {
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out << stamp.str();
        if (!out) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    std::printf("soundgen: %zu sounds, %.1f MB in %s\n", sheet.Sounds.size(), totalBytes / 1e6, output.string().c_str());
    return 0;
}
