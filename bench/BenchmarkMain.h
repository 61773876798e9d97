#pragma once
// The main of a benchmark program whose figures end in a summary of its own: runs the
// benchmarks named on the command line, then prints the summary.
#include <benchmark/benchmark.h>

namespace bench {

inline int RunThenSummarise(int argc, char** argv, void (*summary)()) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}

} // namespace bench
