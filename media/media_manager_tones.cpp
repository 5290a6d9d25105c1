/*
 * Fills the a-law table and then the u-law table from the raw tone files below the folder, and
 * stops at the first file that cannot be opened or read.
 */
#include "media/media_manager_tones.h"

#include <fstream>

namespace {

int loadTone(const std::string& path, MediaKeyTone* tone) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return -1;
    // A longer file is cut to SOUND_KEY_TONE_MAX bytes. Reaching the end early sets failbit but
    // not badbit, so a short file still counts as read, and gcount gives its real length.
    file.read(reinterpret_cast<char*>(tone->data), SOUND_KEY_TONE_MAX);
    if (file.bad()) return -1;
    tone->length = static_cast<int>(file.gcount());
    return 0;
}

} // namespace

int mediaKeyTonesLoad(const std::string& folder, MediaKeyToneTables* tables, std::string* failedPath) {
    for (int alaw = 1; alaw >= 0; --alaw) {
        MediaKeyTone* table = alaw ? tables->alaw : tables->ulaw;
        for (int i = 0; i < SOUND_KEY_TONES; ++i) {
            const std::string path = soundPath(folder, soundKeyToneFile(i, alaw != 0));
            if (loadTone(path, &table[i]) != 0) {
                if (failedPath) *failedPath = path;
                return -1;
            }
        }
    }
    return 0;
}
