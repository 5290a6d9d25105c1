#include "cx/cx_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "cx/cx_log_udp.h"

namespace {

struct CxLog {
    bool exists = false;
    int level = 0;
    int sinks = 0;
    unsigned sequence = 0;
    FILE* file = nullptr;
    CxLogUdpWriter udp = nullptr;
};

// The log record lives for the whole process so that a thread that logs while another cleans the log
// finds either the log or nothing, never freed memory.
std::mutex g_lock; // innermost: nothing else is taken while it is held
CxLog g_log;
int g_initCount = 0; // guarded by g_lock

void outputLocked(const char* line, int length) {
    if (g_log.sinks & CX_LOG_STDOUT) {
        std::fputs(line, stdout);
        std::fflush(stdout);
    }
    if ((g_log.sinks & CX_LOG_FILE) && g_log.file) {
        std::fwrite(line, 1, static_cast<size_t>(length), g_log.file);
        std::fflush(g_log.file);
    }
    if ((g_log.sinks & CX_LOG_UDP) && g_log.udp) g_log.udp(line, length);
}

void closeFileLocked() {
    if (g_log.file) std::fclose(g_log.file);
    g_log.file = nullptr;
    g_log.sinks &= ~CX_LOG_FILE;
}

} // namespace

void cxLogInit() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_initCount++ == 0 && !g_log.exists) g_log = CxLog{.exists = true};
}

void cxLogClean() {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_initCount == 0 || --g_initCount != 0 || !g_log.exists) return;
        closeFileLocked();
        g_log = CxLog{};
    }
    cxLogStopUdp(); // the sink's socket and its socket-layer reference go with the log
}

int cxLogSetLevel(int level) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_log.exists) return -1;
    g_log.level = level;
    return 0;
}

int cxLogToStdout() {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_log.exists) return -1;
    g_log.sinks |= CX_LOG_STDOUT;
    return 0;
}

int cxLogOpenFile(const char* path) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_log.exists || !path || g_log.file) return -1;
    g_log.file = std::fopen(path, "w");
    if (!g_log.file) {
        std::printf("Log file %s open error.\n", path);
        return -1;
    }
    g_log.sinks |= CX_LOG_FILE;
    return 0;
}

void cxLogCloseFile() {
    std::lock_guard<std::mutex> hold(g_lock);
    closeFileLocked();
}

int cxLogSetUdpWriter(CxLogUdpWriter writer) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_log.exists) return -1;
    g_log.udp = writer;
    if (writer)
        g_log.sinks |= CX_LOG_UDP;
    else
        g_log.sinks &= ~CX_LOG_UDP;
    return 0;
}

int cxLogPrintf(int level, const char* format, ...) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_log.exists) return -1;
    if (level > g_log.level) return 0;
    if (!format) return -1;

    ++g_log.sequence;
    char when[128] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%m/%d/%H:%M:%S", &local);

    char line[CX_LOG_LINE_MAX];
    int length = std::snprintf(line, sizeof line, "[%u %s] ", g_log.sequence, when);
    va_list args;
    va_start(args, format);
    int text = std::vsnprintf(line + length, sizeof line - static_cast<size_t>(length), format, args);
    va_end(args);
    if (text < 0) text = 0;
    length += text;
    if (length >= CX_LOG_LINE_MAX) {
        // Cut: keep what fits and end the line so the next one starts on its own line.
        length = CX_LOG_LINE_MAX - 1;
        line[length - 1] = '\n';
        line[length] = '\0';
    }
    // Formatting and output share one hold, so every sink sees the lines in sequence order.
    outputLocked(line, length);
    return length;
}

void cxLogOutput(const char* line) {
    if (!line) return;
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_log.exists) return;
    outputLocked(line, static_cast<int>(std::strlen(line)));
}
