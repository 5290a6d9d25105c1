// Our SIP message library side by side with libosip2 and sofia-sip on the realistic messages of one
// call and one registration: parse only, and parse + print. Each library must really parse (its
// Call-ID is read back first). Per message it prints messages per second for each library and our
// ratio to each (higher is faster), then the callgrind instruction count per message for each and
// our ratio to each (lower is cheaper); instruction counts repeat exactly, wall-clock figures swing.
#include "callgrind_count.h"
#include "compare_messages.h"
#include "compare_parsers.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <valgrind/callgrind.h>

namespace {
const ComparedParser* const kParsers[] = {&kDorvexParser, &kOsipParser, &kSofiaParser};
constexpr int kParserCount = 3;
const char* const kModes[] = {"parse", "parse+print"};

// Every library reads the right Call-ID from every message.
bool checkParsers() {
    bool ok = true;
    for (const CompareMessage& m : compareMessages()) {
        for (const ComparedParser* p : kParsers) {
            std::string id = p->callId(m.text);
            if (!p->run(m.text, true) || id != m.callId) {
                std::fprintf(stderr, "%s did not parse %s (Call-ID read: \"%s\")\n", p->name, m.name.c_str(),
                             id.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

// Under callgrind: one warm-up call, then one measured call.
int countMode(int parser, int message, int mode) {
    const std::string& text = compareMessages().at(static_cast<size_t>(message)).text;
    const ComparedParser* p = kParsers[parser];
    p->run(text, mode == 1);
    CALLGRIND_START_INSTRUMENTATION;
    p->run(text, mode == 1);
    CALLGRIND_STOP_INSTRUMENTATION;
    return 0;
}

std::string key(int message, int mode, int parser) {
    return compareMessages()[static_cast<size_t>(message)].name + "/" + kModes[mode] + "/" +
           kParsers[parser]->name;
}

// Keeps the messages per second of every run while the console shows the usual table.
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> perSecond;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) perSecond[r.run_name.function_name] = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void BM_Run(benchmark::State& state, const ComparedParser* p, const std::string* text, bool print) {
    for (auto _ : state)
        p->run(*text, print);
    state.SetItemsProcessed(state.iterations());
}

void printSpeeds(const Collector& c) {
    std::printf("\nMessages per second (ours / theirs: above 1 is faster)\n");
    std::printf("%-14s %-12s %12s %12s %12s %9s %9s\n", "message", "mode", "dorvex", "libosip2", "sofia-sip",
                "/osip", "/sofia");
    for (int m = 0; m < static_cast<int>(compareMessages().size()); ++m) {
        for (int mode = 0; mode < 2; ++mode) {
            double v[kParserCount];
            for (int p = 0; p < kParserCount; ++p) {
                auto it = c.perSecond.find(key(m, mode, p));
                v[p] = it == c.perSecond.end() ? 0 : it->second;
            }
            std::printf("%-14s %-12s %12.0f %12.0f %12.0f %9.2f %9.2f\n",
                        compareMessages()[static_cast<size_t>(m)].name.c_str(), kModes[mode], v[0], v[1],
                        v[2], v[1] > 0 ? v[0] / v[1] : 0, v[2] > 0 ? v[0] / v[2] : 0);
        }
    }
}

// Returns false when ours needs more instructions than libosip2 on some message.
bool printInstructions() {
    std::printf("\nCallgrind instructions per message (ours / theirs: below 1 is cheaper)\n");
    std::printf("%-14s %-12s %10s %10s %10s %9s %9s\n", "message", "mode", "dorvex", "libosip2", "sofia-sip",
                "/osip", "/sofia");
    bool belowOsip = true;
    for (int m = 0; m < static_cast<int>(compareMessages().size()); ++m) {
        for (int mode = 0; mode < 2; ++mode) {
            long long n[kParserCount];
            for (int p = 0; p < kParserCount; ++p) {
                n[p] = callgrindInstructions("--count=" + std::to_string(p) + "," + std::to_string(m) + "," +
                                             std::to_string(mode));
                if (n[p] < 0) {
                    std::printf("valgrind not available: no instruction counts\n");
                    return true;
                }
            }
            belowOsip = belowOsip && n[0] <= n[1];
            std::printf("%-14s %-12s %10lld %10lld %10lld %9.2f %9.2f\n",
                        compareMessages()[static_cast<size_t>(m)].name.c_str(), kModes[mode], n[0], n[1],
                        n[2], static_cast<double>(n[0]) / static_cast<double>(n[1]),
                        static_cast<double>(n[0]) / static_cast<double>(n[2]));
        }
    }
    std::printf(belowOsip ? "dorvex needs no more instructions than libosip2 on every message\n"
                          : "dorvex needs MORE instructions than libosip2 on some message\n");
    return belowOsip;
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        int parser = 0, message = 0, mode = 0;
        if (std::sscanf(argv[i], "--count=%d,%d,%d", &parser, &message, &mode) == 3)
            return countMode(parser, message, mode);
    }
    if (!checkParsers()) return 1;
    std::printf("Every library read the Call-ID of every message back.\n");
    for (int m = 0; m < static_cast<int>(compareMessages().size()); ++m) {
        for (int mode = 0; mode < 2; ++mode) {
            for (int p = 0; p < kParserCount; ++p) {
                benchmark::RegisterBenchmark(key(m, mode, p).c_str(), BM_Run, kParsers[p],
                                             &compareMessages()[static_cast<size_t>(m)].text, mode == 1);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printSpeeds(collector);
    bool ok = printInstructions();
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
