/*
 * Re-runs the current executable under callgrind with instrumentation off at start, so only the
 * span the child switches on is counted. It then reads the total back from the output file and
 * deletes that file.
 */
#include "callgrind_count.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

long long callgrindInstructions(const std::string& args) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    std::string out = "/tmp/dorvex-callgrind-" + std::to_string(getpid()) + ".out";
    std::string command = "valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=" + out + " '" +
                          self + "' " + args + " >/dev/null 2>&1";
    // Any non-zero exit of valgrind or of the child gives -1.
    if (std::system(command.c_str()) != 0) return -1;
    std::ifstream in(out);
    std::string line;
    long long total = -1;
    while (std::getline(in, line)) {
        // The last summary or totals line read wins; atoll reads the number after its colon.
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
            total = std::atoll(line.c_str() + line.find(':') + 1);
    }
    std::remove(out.c_str());
    return total;
}
