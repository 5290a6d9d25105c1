// Shared by the media manager tests: the generated sounds, a copy of them to change, and the status
// lines written while a test runs.
#pragma once

#include "app/temp_folder.h"
#include "cx/debug_print.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

// The folder the build generated the phone's sounds in (it holds "Sound").
inline const std::string kSoundFolder = DORVEX_SOUND_FOLDER;

// A sound folder of the test's own: a copy of the generated Sound folder.
class SoundFolderCopy : public TempFolder {
  public:
    SoundFolderCopy() {
        std::error_code error;
        std::filesystem::copy(kSoundFolder + "/Sound", path() + "/Sound", error);
    }
};

// Collects the status lines (DebugPrint) written during its life.
class StatusLines {
  public:
    StatusLines() {
        debugPrintSetSink([this](const char* text) {
            std::lock_guard<std::mutex> hold(mutex_);
            lines_.emplace_back(text);
        });
    }
    ~StatusLines() { debugPrintClearSink(); }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return lines_;
    }
    bool Has(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};
