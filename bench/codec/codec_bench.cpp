// Codec costs per 20 ms of audio. Google Benchmark times every case; then callgrind counts the
// instructions of each, and our G.729 operations are set against bcg729 called directly
// (goal: at most 1.05 times its instructions).
//
//   bench_codec                    timings, then the instruction table
//   bench_codec --count CASE N     (internal) runs N steps of CASE, for callgrind
#include "codec_cases.h"
#include "instruction_count.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

void runCase(benchmark::State& state, const CodecCaseInfo* info) {
    auto codec = info->make();
    for (auto _ : state)
        codec->step();
    state.SetItemsProcessed(state.iterations());
}

void printInstructionTable() {
    std::printf("\nInstructions per 20 ms of audio (callgrind; G.729 = two frames):\n");
    std::map<std::string, double> counts;
    for (const CodecCaseInfo& c : codecCases()) {
        auto count = instructionCountPerStep(c.name);
        if (!count) {
            std::printf("  %-20s not measured (valgrind missing or failed)\n", c.name);
            continue;
        }
        counts[c.name] = *count;
        std::printf("  %-20s %12.0f", c.name, *count);
        if (c.reference && counts.count(c.reference)) {
            double ratio = *count / counts[c.reference];
            std::printf("   ours / %s = %.4f (goal <= 1.05%s)", c.reference, ratio,
                        ratio > 1.05 ? ", MISSED" : "");
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--count") == 0) return instructionCountChild(argv[2], argv[3]);

    for (const CodecCaseInfo& c : codecCases())
        benchmark::RegisterBenchmark(c.name, runCase, &c);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printInstructionTable();
    return 0;
}
