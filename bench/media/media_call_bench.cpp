// A loopback call between two phones (two processes, each a media manager on file sound devices):
//   - mouth-to-ear latency: from the capture of a marked frame to its hand-off to the far side's sound
//     device, both directions, median and maximum over the call (goal <= 80 ms, limit 150 ms, ITU-T
//     G.114);
//   - CPU per second of call of one phone (sending and receiving), set against the bare codec work
//     for the same audio measured in the same run.
//
//   bench_media_call                              the benchmark (Google Benchmark), then the table
//   bench_media_call --phone CODEC MIC SECONDS    (internal) one phone of the call
#include "call_phone.h"
#include "marked_signal.h"
#include "media/g711.h"
#include "media/g729.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kCallSeconds = 10.0;

struct PhoneReport {
    long long cpuUs = -1;
    std::vector<long long> captured;
    std::vector<long long> played;
};

// A phone process with pipes to its standard input and output.
class PhoneProcess {
  public:
    PhoneProcess(int codec, const std::string& mic) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            const std::string codecText = std::to_string(codec), seconds = std::to_string(kCallSeconds);
            execl("/proc/self/exe", "bench_media_call", "--phone", codecText.c_str(), mic.c_str(),
                  seconds.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toPhone_ = fdopen(in[1], "w");
        fromPhone_ = fdopen(out[0], "r");
    }
    ~PhoneProcess() {
        if (toPhone_) fclose(toPhone_);
        if (fromPhone_) fclose(fromPhone_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

    // The next line that starts with key (other output, such as thread notices, is passed over).
    bool Line(const std::string& key, std::string* rest) {
        char buffer[1 << 16];
        while (fromPhone_ && std::fgets(buffer, sizeof buffer, fromPhone_)) {
            std::string line(buffer);
            if (line.rfind(key + " ", 0) == 0 || line == key + "\n") {
                *rest = line.substr(std::min(line.size(), key.size() + 1));
                return true;
            }
        }
        return false;
    }
    void Send(const std::string& line) {
        std::fputs((line + "\n").c_str(), toPhone_);
        std::fflush(toPhone_);
    }
    PhoneReport Report() {
        PhoneReport report;
        std::string text;
        if (Line("cpu", &text)) report.cpuUs = std::atoll(text.c_str());
        for (auto [key, times] :
             {std::pair{"capture", &report.captured}, std::pair{"playback", &report.played}}) {
            if (!Line(key, &text)) continue;
            std::istringstream in(text);
            for (long long t; in >> t;)
                times->push_back(t);
        }
        return report;
    }

  private:
    pid_t pid_ = -1;
    FILE* toPhone_ = nullptr;
    FILE* fromPhone_ = nullptr;
};

// Each burst handed to the far device, matched with the latest burst captured before it (bursts are
// half a second apart, far more than any latency allowed): the latencies in milliseconds.
void collectLatencies(const std::vector<long long>& captured, const std::vector<long long>& played,
                      std::vector<double>* out) {
    for (long long t : played) {
        auto after = std::upper_bound(captured.begin(), captured.end(), t);
        if (after == captured.begin()) continue;
        const double ms = static_cast<double>(t - *(after - 1)) / 1000.0;
        if (ms < MARK_PERIOD_MS) out->push_back(ms);
    }
}

// CPU microseconds of encoding and decoding seconds of audio with the codec, without anything else.
double bareCodecUs(int codec, const std::vector<int16_t>& audio) {
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    uint8_t bytes[160];
    int16_t samples[160];
    if (codec == 24) {
        g729EncoderInit();
        g729DecoderInit();
        for (size_t at = 0; at + G729_FRAME_SAMPLES <= audio.size(); at += G729_FRAME_SAMPLES) {
            g729Encode(&audio[at], bytes);
            g729Decode(bytes, samples, 0);
        }
    } else {
        for (size_t at = 0; at + 160 <= audio.size(); at += 160) {
            g711UlawEncode(&audio[at], bytes, 160);
            g711UlawDecode(bytes, samples, 160);
        }
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    benchmark::DoNotOptimize(samples);
    return (b.tv_sec - a.tv_sec) * 1e6 + (b.tv_nsec - a.tv_nsec) / 1e3;
}

struct CallFigures {
    std::vector<double> latencies; // ms, both directions
    double cpuMsPerSecond = 0;     // one phone, mean of the two
    double bareMsPerSecond = 0;
};
std::map<int, CallFigures> g_figures;

const char* codecName(int codec) {
    return codec == 24 ? "G.729" : "G.711 u-law";
}

void runCall(benchmark::State& state, int codec) {
    char pattern[] = "/tmp/dorvex-bench-call-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern;
    const std::vector<int16_t> mic = markedSignal(kCallSeconds + 1.0);
    markedSignalWrite((folder / "mic.wav").string(), mic);
    CallFigures& figures = g_figures[codec];
    for (auto _ : state) {
        PhoneProcess near(codec, (folder / "mic.wav").string());
        PhoneProcess far(codec, (folder / "mic.wav").string());
        std::string nearPort, farPort;
        if (!near.Line("port", &nearPort) || !far.Line("port", &farPort)) {
            state.SkipWithError("a phone did not start");
            break;
        }
        near.Send("peer " + farPort);
        far.Send("peer " + nearPort);
        const PhoneReport a = near.Report();
        const PhoneReport b = far.Report();
        collectLatencies(a.captured, b.played, &figures.latencies);
        collectLatencies(b.captured, a.played, &figures.latencies);
        figures.cpuMsPerSecond = (a.cpuUs + b.cpuUs) / 2.0 / 1000.0 / kCallSeconds;
        figures.bareMsPerSecond = bareCodecUs(codec, mic) / 1000.0 / (mic.size() / 8000.0);
        std::vector<double> sorted = figures.latencies;
        std::sort(sorted.begin(), sorted.end());
        if (sorted.empty()) {
            state.SkipWithError("no marked frame came through");
            break;
        }
        state.SetIterationTime(sorted[sorted.size() / 2] / 1000.0);
        state.counters["median_ms"] = sorted[sorted.size() / 2];
        state.counters["max_ms"] = sorted.back();
        state.counters["cpu_ms_per_s"] = figures.cpuMsPerSecond;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void printTable() {
    std::printf("\nLoopback call, two phone processes on file sound devices, %.0f s per codec:\n",
                kCallSeconds);
    std::printf("Mouth-to-ear latency (capture of a marked frame to its hand-off to the far sound device,\n"
                "both directions; goal <= 80 ms, limit 150 ms, ITU-T G.114):\n");
    for (auto& [codec, f] : g_figures) {
        std::sort(f.latencies.begin(), f.latencies.end());
        if (f.latencies.empty()) {
            std::printf("  %-12s not measured\n", codecName(codec));
            continue;
        }
        const double median = f.latencies[f.latencies.size() / 2], worst = f.latencies.back();
        std::printf("  %-12s median %6.1f ms  max %6.1f ms  over %zu marks%s\n", codecName(codec), median,
                    worst, f.latencies.size(),
                    worst > 150   ? "  LIMIT MISSED"
                    : median > 80 ? "  goal missed"
                                  : "");
    }
    std::printf("CPU per second of call, one phone sending and receiving (bare codec: encoding and decoding\n"
                "the same audio alone, same run):\n");
    for (const auto& [codec, f] : g_figures)
        std::printf("  %-12s %7.2f ms/s  bare codec %7.3f ms/s  call / bare codec = %.1f\n", codecName(codec),
                    f.cpuMsPerSecond, f.bareMsPerSecond,
                    f.bareMsPerSecond > 0 ? f.cpuMsPerSecond / f.bareMsPerSecond : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--phone") == 0)
        return callPhoneMain(std::atoi(argv[2]), argv[3], std::atof(argv[4]));

    for (int codec : {0, 24}) {
        benchmark::RegisterBenchmark((std::string("MouthToEar/") + codecName(codec)).c_str(), runCall, codec)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
