// A trace log writing to a temporary file, for tests that read back what was logged.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "cx/cx_log.h"

// The default threshold of 99 keeps lines at levels up to 99, while level 100 is dropped.
class LogCapture {
  public:
    explicit LogCapture(int level = 99) {
        char path[] = "/tmp/dorvex-log-XXXXXX";
        // mkstemp only reserves a unique name; the file is closed at once and reopened by
        // cxLogOpenFile.
        int fd = mkstemp(path);
        if (fd >= 0) close(fd);
        path_ = path;
        // This init is counted, and the cxLogClean in the destructor balances it.
        cxLogInit();
        cxLogSetLevel(level);
        cxLogOpenFile(path_.c_str());
    }
    ~LogCapture() {
        cxLogClean();
        std::remove(path_.c_str());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::string& path() const { return path_; }
    std::string text() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

  private:
    std::string path_;
};
