// Parse cost of SIP messages: instruction counts under callgrind for a 1 kB INVITE and for requests of
// 10,000 and 19,999 bytes made of thousands of header lines (instructions per byte stay flat when the
// parser is linear), then Google Benchmark timings of the same parses.
#include "bench_messages.h"
#include "callgrind_count.h"
#include "message/sip_req.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <valgrind/callgrind.h>

namespace {
struct Sample {
    const char* name;
    std::string text;
};

// Any name other than "invite-1k" and "lines-10k" yields the 19,999-byte sample, so an unknown
// --count name measures lines-20k.
Sample sample(const std::string& name) {
    if (name == "invite-1k") return {"invite-1k", benchInvite()};
    if (name == "lines-10k") return {"lines-10k", benchManyLines(10000)};
    return {"lines-20k", benchManyLines(19999)};
}

// Parse cost here includes freeing: the new request goes straight to sipReqFree.
void parseAndFree(const std::string& text) {
    sipReqFree(sipReqNewFromTxt(text.c_str()));
}

void parseAndPrint(const std::string& text) {
    SipReq* req = sipReqNewFromTxt(text.c_str());
    // DoNotOptimize keeps the printed text counted as used, so the printer's work cannot be
    // dropped.
    benchmark::DoNotOptimize(sipReqPrint(req));
    sipReqFree(req);
}

// Runs under callgrind: one warm-up, then one measured call.
int countMode(const std::string& name, bool print) {
    // The sample is built and the warm-up call made before instrumentation starts, so neither
    // building the text nor first-call effects enter the measured count.
    Sample s = sample(name);
    print ? parseAndPrint(s.text) : parseAndFree(s.text);
    CALLGRIND_START_INSTRUMENTATION;
    print ? parseAndPrint(s.text) : parseAndFree(s.text);
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}

// Instructions of one measured call; -1 when valgrind is not there.
long long instructions(const std::string& name, bool print) {
    // Passes arguments that main recognises as a counting run: --count=<name>, plus --print for
    // parse+print.
    return callgrindInstructions("--count=" + name + (print ? " --print" : ""));
}

void reportInstructions() {
    std::printf("SIP message parse cost, callgrind instructions (parse = sipReqNewFromTxt + sipReqFree)\n");
    std::printf("%-10s %7s %12s %10s %14s %10s\n", "message", "bytes", "parse", "per byte", "parse+print",
                "per byte");
    // Holds the per-byte cost of lines-10k for comparison with lines-20k; if it stays 0 the ratio
    // line is skipped.
    double firstLinesPerByte = 0;
    for (const char* name : {"invite-1k", "lines-10k", "lines-20k"}) {
        Sample s = sample(name);
        // Two counted runs per sample; if either yields no count, the table stops right after its
        // header lines.
        long long parse = instructions(name, false), both = instructions(name, true);
        if (parse < 0 || both < 0) {
            std::printf("valgrind not available: no instruction counts\n");
            return;
        }
        // Example: 500,000 instructions over 10,000 bytes is 50.0 per byte; dividing the
        // 19,999-byte figure by the 10,000-byte one gives 1.0 when cost grows in step with size.
        double perByte = static_cast<double>(parse) / static_cast<double>(s.text.size());
        std::printf("%-10s %7zu %12lld %10.1f %14lld %10.1f\n", name, s.text.size(), parse, perByte, both,
                    static_cast<double>(both) / static_cast<double>(s.text.size()));
        if (std::strcmp(name, "lines-10k") == 0) firstLinesPerByte = perByte;
        if (std::strcmp(name, "lines-20k") == 0 && firstLinesPerByte > 0) {
            std::printf("linearity: parse instructions per byte, 19,999 bytes / 10,000 bytes = %.3f (1.0 is "
                        "linear)\n",
                        perByte / firstLinesPerByte);
        }
    }
}

void BM_Parse(benchmark::State& state, const std::string& name) {
    Sample s = sample(name);
    for (auto _ : state)
        parseAndFree(s.text);
    // Bytes processed lets Google Benchmark report throughput: 1,000 iterations of the 10,000-byte
    // sample count as 10,000,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.text.size()));
}

void BM_ParsePrint(benchmark::State& state, const std::string& name) {
    Sample s = sample(name);
    for (auto _ : state)
        parseAndPrint(s.text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.text.size()));
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // A counting run is found before anything else, so the callgrind child makes only its one
        // measured call and skips the report and timings; --print counts only when it directly
        // follows --count=.
        if (std::strncmp(argv[i], "--count=", 8) == 0) {
            bool print = i + 1 < argc && std::strcmp(argv[i + 1], "--print") == 0;
            return countMode(argv[i] + 8, print);
        }
    }
    // Instruction counts are printed before benchmark::Initialize consumes its flags and the timed
    // runs start.
    reportInstructions();
    for (const char* name : {"invite-1k", "lines-10k", "lines-20k"}) {
        // Each sample is registered as parse/<name> and parse+print/<name>; each registration
        // keeps its own copy of the name string.
        benchmark::RegisterBenchmark((std::string("parse/") + name).c_str(), BM_Parse, std::string(name));
        benchmark::RegisterBenchmark((std::string("parse+print/") + name).c_str(), BM_ParsePrint,
                                     std::string(name));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
