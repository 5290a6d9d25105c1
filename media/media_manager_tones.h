// The pre-encoded key tones the media manager sends in-band: one table for a-law and one for u-law,
// twelve entries each (the digits, "#" as 10, "*" as 11), read from the raw tone files of the Sound
// folder.
#pragma once

#include "media/sound_files.h"

#include <cstdint>
#include <string>

struct MediaKeyTone {
    uint8_t data[SOUND_KEY_TONE_MAX];
    int length = 0;
};

struct MediaKeyToneTables {
    MediaKeyTone alaw[SOUND_KEY_TONES];
    MediaKeyTone ulaw[SOUND_KEY_TONES];
};

// Reads the 24 tone files below folder, at most SOUND_KEY_TONE_MAX bytes of each. 0, or -1 with the
// path of the first file that cannot be opened or read in failedPath.
int mediaKeyTonesLoad(const std::string& folder, MediaKeyToneTables* tables, std::string* failedPath);
