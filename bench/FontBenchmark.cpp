// What the UI font costs when the first text is drawn (Font::Default() loads it then):
//   BM_FontRasterised  rasterising the distance-field atlas of DejaVu Sans at 48 pixels from
//                      the font's bytes, as without the build's baked atlas;
//   BM_FontBaked       loading the font with the atlas and glyph table the build baked
//                      (tools/fontgen), reading both files.
// The summary prints the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "engine/ui/Font.h"

namespace {

using Clock = std::chrono::steady_clock;
double gRasterisedSeconds = 0, gBakedSeconds = 0;

std::vector<std::uint8_t> FontBytes() {
    std::ifstream file(engine::Font::DefaultFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void BM_FontRasterised(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = FontBytes();
    double total = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> copy = bytes;
        engine::Font font;
        const auto begin = Clock::now();
        if (!font.LoadFromMemory(std::move(copy), engine::Font::DefaultPixelSize, "DejaVuSans")) {
            state.SkipWithError("the font does not load");
            return;
        }
        total += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    gRasterisedSeconds = total / static_cast<double>(state.iterations());
}

void BM_FontBaked(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        engine::Font font;
        const auto begin = Clock::now();
        if (!font.LoadFromFile(engine::Font::DefaultFile, engine::Font::DefaultPixelSize) || !font.LoadedBaked()) {
            state.SkipWithError("no baked atlas beside the font: build the baked_font target");
            return;
        }
        total += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    gBakedSeconds = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_FontRasterised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontBaked)->Unit(benchmark::kMillisecond);

void PrintSummary() {
    if (gRasterisedSeconds <= 0 || gBakedSeconds <= 0) return;
    std::printf("first text's font load: rasterised %.2f ms, baked %.2f ms, ratio %.1f\n", gRasterisedSeconds * 1e3,
                gBakedSeconds * 1e3, gRasterisedSeconds / gBakedSeconds);
}

} // namespace

int main(int argc, char** argv) { return bench::RunThenSummarise(argc, argv, PrintSummary); }
