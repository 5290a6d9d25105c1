// Calls between two headless Dorvex phones set side by side with calls between two baresip instances
// configured alike, in one run, the calls of the two sides taken in turn: CPU seconds per second of
// call and peak resident memory (VmHWM) per process, and call setup time from the dial to the caller's
// connected report, as medians with their range; then the ratios dorvex / baresip.
//
//   bench_call                     five 30-second G.711 calls on each side
//   bench_call --quick             two 5-second calls on each side, for trying it
//   bench_call --calls N --seconds S
//
// Exit status 1 when a side could not be measured (the reason is printed).
#include "call_sides.h"
#include "media/speech_signal.h"
#include "media/wav_io.h"
#include "peers/peer_helper.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    int calls = 5;
    int seconds = 30;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            options.calls = 2;
            options.seconds = 5;
        } else if ((arg == "--calls" || arg == "--seconds") && i + 1 < argc) {
            const int value = std::atoi(argv[++i]);
            if (value < 1) return false;
            (arg == "--calls" ? options.calls : options.seconds) = value;
        } else {
            return false;
        }
    }
    return true;
}

struct Spread {
    double median = -1, low = -1, high = -1;
    bool valid() const { return median >= 0; }
};

Spread spreadOf(std::vector<double> values) {
    Spread s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

// The figures of one side over all its calls.
struct SideResult {
    const char* name;
    std::vector<CallFigures> calls;
    std::string failure;

    std::vector<double> collect(double (*pick)(const CallFigures&, bool caller), bool callers,
                                bool callees) const {
        std::vector<double> values;
        for (const CallFigures& c : calls) {
            if (callers) values.push_back(pick(c, true));
            if (callees) values.push_back(pick(c, false));
        }
        return values;
    }
};

double cpuOf(const CallFigures& c, bool caller) {
    return (caller ? c.caller : c.callee).cpuPerSecond;
}
double memoryOf(const CallFigures& c, bool caller) {
    return (caller ? c.caller : c.callee).peakMegabytes;
}
double setupOf(const CallFigures& c, bool) {
    return c.setupMs;
}

std::string cell(const Spread& s, double scale, const char* format) {
    if (!s.valid()) return "not measured";
    char text[96];
    std::string f = std::string(format) + " [" + format + " - " + format + "]";
    std::snprintf(text, sizeof text, f.c_str(), s.median * scale, s.low * scale, s.high * scale);
    return text;
}

void row(const char* label, const Spread& baresip, const Spread& dorvex, double scale, const char* format) {
    char ratio[32] = "-";
    if (baresip.valid() && dorvex.valid() && baresip.median > 0)
        std::snprintf(ratio, sizeof ratio, "%.2f", dorvex.median / baresip.median);
    std::printf("%-34s %-30s %-30s %s\n", label, cell(baresip, scale, format).c_str(),
                cell(dorvex, scale, format).c_str(), ratio);
}

void report(const Options& options, const SideResult& baresip, const SideResult& dorvex) {
    std::printf("\n%d calls of %d s per side, G.711 u-law, 127.0.0.1, WAV microphones and recordings, "
                "auto-answer\nmedian [min - max] per process (caller and callee together, then each)\n\n",
                options.calls, options.seconds);
    std::printf("%-34s %-30s %-30s %s\n", "", "baresip", "dorvex", "dorvex/baresip");
    struct Line {
        const char* label;
        double (*pick)(const CallFigures&, bool);
        bool callers, callees;
        double scale;
        const char* format;
    } lines[] = {
        {"CPU ms per s of call", cpuOf, true, true, 1000, "%.1f"},
        {"  caller", cpuOf, true, false, 1000, "%.1f"},
        {"  callee", cpuOf, false, true, 1000, "%.1f"},
        {"peak resident memory (MB)", memoryOf, true, true, 1, "%.1f"},
        {"  caller", memoryOf, true, false, 1, "%.1f"},
        {"  callee", memoryOf, false, true, 1, "%.1f"},
        {"setup, dial to connected (ms)", setupOf, true, false, 1, "%.1f"},
    };
    for (const Line& l : lines)
        row(l.label, spreadOf(baresip.collect(l.pick, l.callers, l.callees)),
            spreadOf(dorvex.collect(l.pick, l.callers, l.callees)), l.scale, l.format);
    std::printf("\ngoals: CPU ratio <= 0.50, memory ratio <= 1.00, setup ratio <= 1.00\n");
    for (const SideResult* side : {&baresip, &dorvex})
        if (!side->failure.empty())
            std::printf("\n%s: NOT MEASURED after %zu calls: %s\n", side->name, side->calls.size(),
                        side->failure.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--quick] [--calls N] [--seconds S]\n", argv[0]);
        return 2;
    }
    peers::TempDir folder;
    const std::filesystem::path speech = folder.path() / "speech.wav";
    if (!testWavWrite(speech.string(), speechSignal(options.seconds + 30.0))) {
        std::fprintf(stderr, "cannot write %s\n", speech.c_str());
        return 2;
    }
    const CallPlan plan{std::chrono::seconds(options.seconds), speech};

    SideResult baresip{"baresip", {}, {}}, dorvex{"dorvex", {}, {}};
    struct Turn {
        SideResult* side;
        CallFigures (*call)(const CallPlan&);
    } turns[] = {{&baresip, baresipCall}, {&dorvex, dorvexCall}};
    // The two sides take turns, so that a change in the machine's load falls on both alike.
    for (int n = 0; n < options.calls; ++n)
        for (const Turn& turn : turns) {
            if (!turn.side->failure.empty()) continue;
            std::printf("%s call %d of %d ...\n", turn.side->name, n + 1, options.calls);
            std::fflush(stdout);
            CallFigures figures = turn.call(plan);
            if (figures.failure.empty())
                turn.side->calls.push_back(figures);
            else
                turn.side->failure = figures.failure;
        }
    report(options, baresip, dorvex);
    return baresip.failure.empty() && dorvex.failure.empty() ? 0 : 1;
}
