/*
 * Runs one codec case under callgrind by re-executing this very binary with --count, a case name
 * and a step count. The parent side reads the summary total from each callgrind output file and
 * turns a short run and a long run into a count per step. The child side only builds the named
 * case and steps it the requested number of times.
 */
#include "instruction_count.h"

#include "codec_cases.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFewSteps = 5;
constexpr int kManySteps = 55;

// Returns the summary instruction total of one child run, or none when the command exits non-zero
// or the output holds no summary line.
std::optional<long long> countRun(const std::string& valgrind, const fs::path& self, const char* caseName,
                                  int steps, const fs::path& out) {
    std::string command = "'" + valgrind + "' --tool=callgrind --callgrind-out-file='" + out.string() +
                          "' '" + self.string() + "' --count " + caseName + " " + std::to_string(steps) +
                          " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        // The number starts after the 8 characters of "summary:", and stoll skips the leading
        // space.
        if (line.rfind("summary:", 0) == 0) return std::stoll(line.substr(8));
    }
    return std::nullopt;
}

} // namespace

int instructionCountChild(const char* caseName, const char* steps) {
    const CodecCaseInfo* info = codecCaseFind(caseName);
    // Exit status 2 for an unknown case name; countRun treats any non-zero status as failure.
    if (!info) return 2;
    auto codec = info->make();
    // atoi yields 0 for text that is not a number, so then no step runs.
    for (int i = std::atoi(steps); i > 0; --i)
        codec->step();
    return 0;
}

std::optional<double> instructionCountPerStep(const char* caseName) {
#ifdef DORVEX_VALGRIND
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    char pattern[] = "/tmp/dorvex-callgrind-XXXXXX";
    if (!mkdtemp(pattern)) return std::nullopt;
    fs::path dir = pattern;
    auto few = countRun(DORVEX_VALGRIND, self, caseName, kFewSteps, dir / "few.out");
    auto many = countRun(DORVEX_VALGRIND, self, caseName, kManySteps, dir / "many.out");
    fs::remove_all(dir, error);
    if (!few || !many) return std::nullopt;
    // With 5 and 55 steps this is (many − few) / 50, and the start-up work counted in both runs
    // drops out.
    return static_cast<double>(*many - *few) / (kManySteps - kFewSteps);
#else
    (void)caseName;
    return std::nullopt;
#endif
}
