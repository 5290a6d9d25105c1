/*
 * Reads /proc to find a peer process by its program name and folder argument, and to report its
 * CPU time and peak memory. processUsingFolder scans the numeric /proc entries and splits each
 * cmdline on NUL bytes. The other two functions parse one pid's stat or status file and return -1
 * when it cannot be read.
 */
#include "interop/process_usage.h"

#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// A process that has exited or cannot be read gives an empty list, which the caller skips.
std::vector<std::string> commandLine(const std::filesystem::path& procDir) {
    std::ifstream in(procDir / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

} // namespace

pid_t processUsingFolder(const std::string& program, const std::filesystem::path& folder) {
    const std::string prefix = folder.string();
    std::error_code ignored;
    // With the error code, an unreadable /proc yields no entries instead of throwing, so -1 is
    // returned.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::vector<std::string> args = commandLine(entry.path());
        if (args.empty() || std::filesystem::path(args[0]).filename() != program) continue;
        for (const std::string& arg : args)
            if (arg.rfind(prefix, 0) == 0) return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

double processCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks and parentheses: the fields start after the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Adding 2 skips the ')' and the blank after it, so the stream starts at field 3.
    std::istringstream fields(stat.substr(close + 2));
    // state is field 3; utime and stime are fields 14 and 15.
    std::string skip;
    // Eleven reads consume fields 3 to 13, which leaves utime next.
    for (int field = 3; field < 14; ++field)
        fields >> skip;
    unsigned long long utime = 0, stime = 0;
    if (!(fields >> utime >> stime)) return -1;
    // Clock ticks become seconds: 250 ticks at 100 ticks per second give 2.5.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double processPeakMegabytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}
