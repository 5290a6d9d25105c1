// The process-wide trace log: numbered, time-stamped lines with a level, written to standard output,
// a file and/or UDP datagrams. Its lock is the innermost lock of the process.
#pragma once

enum CxLogSink {
    CX_LOG_STDOUT = 1,
    CX_LOG_FILE = 2,
    CX_LOG_UDP = 4,
};

// Longest line, prefix and terminator included. A longer line is cut to fit and ends in a line feed.
constexpr int CX_LOG_LINE_MAX = 10000;

// Counted: the first call creates the log (threshold 0, no sinks), later ones only count.
void cxLogInit();
// Counted: the call that brings the count back to zero closes every sink and removes the log.
void cxLogClean();
// Lines of a level above the threshold are dropped. 0, or -1 when there is no log.
int cxLogSetLevel(int level);
int cxLogToStdout();
// Opens (truncates) path as the file sink. -1 when there is no log, path is null, a file is already
// open, or it cannot be opened ("Log file %s open error." on standard output).
int cxLogOpenFile(const char* path);
void cxLogCloseFile();
// -1 when there is no log, 0 when level is above the threshold, else the length of the line written:
// "[sequence mm/dd/HH:MM:SS] " followed by the formatted text (callers add their own line feed).
int cxLogPrintf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes a finished line to every sink that is on.
void cxLogOutput(const char* line);

// The UDP sink's transmitter, installed by the socket layer when it switches the sink on: it gets each
// line with its length (the terminating NUL not counted) under the log lock.
using CxLogUdpWriter = void (*)(const char* line, int length);
// Installs (or with null removes) the UDP writer and sets (clears) CX_LOG_UDP. 0, or -1 without a log.
int cxLogSetUdpWriter(CxLogUdpWriter writer);
