/*
 * Names the phone's sound files and finds the folder that holds them. Three fixed tables turn a
 * key index into its WAV name or its raw a-law or u-law tone name, and any index out of range
 * gives null. soundFolderFind tries up to three candidate directories in a fixed order and keeps
 * the first that has a Sound subdirectory. soundPath joins a folder and a relative name with "/".
 */
#include "media/sound_files.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeyWav[SOUND_KEY_TONES] = {
    "Sound/DTMF0.wav", "Sound/DTMF1.wav", "Sound/DTMF2.wav", "Sound/DTMF3.wav",
    "Sound/DTMF4.wav", "Sound/DTMF5.wav", "Sound/DTMF6.wav", "Sound/DTMF7.wav",
    "Sound/DTMF8.wav", "Sound/DTMF9.wav", "Sound/DTMFP.wav", "Sound/DTMFS.wav",
};
constexpr const char* kAlawTone[SOUND_KEY_TONES] = {
    "Sound/atone0.pcm", "Sound/atone1.pcm", "Sound/atone2.pcm", "Sound/atone3.pcm",
    "Sound/atone4.pcm", "Sound/atone5.pcm", "Sound/atone6.pcm", "Sound/atone7.pcm",
    "Sound/atone8.pcm", "Sound/atone9.pcm", "Sound/atoneP.pcm", "Sound/atoneS.pcm",
};
constexpr const char* kUlawTone[SOUND_KEY_TONES] = {
    "Sound/utone0.pcm", "Sound/utone1.pcm", "Sound/utone2.pcm", "Sound/utone3.pcm",
    "Sound/utone4.pcm", "Sound/utone5.pcm", "Sound/utone6.pcm", "Sound/utone7.pcm",
    "Sound/utone8.pcm", "Sound/utone9.pcm", "Sound/utoneP.pcm", "Sound/utoneS.pcm",
};

// A candidate that was never filled in is empty and gets skipped. The error_code overload turns a
// filesystem failure into "no Sound directory" instead of an exception.
bool holdsSoundDir(const fs::path& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(folder / "Sound", error);
}

} // namespace

const char* soundKeyWavFile(int index) {
    return index >= 0 && index < SOUND_KEY_TONES ? kKeyWav[index] : nullptr;
}

const char* soundKeyToneFile(int index, bool alaw) {
    if (index < 0 || index >= SOUND_KEY_TONES) return nullptr;
    return alaw ? kAlawTone[index] : kUlawTone[index];
}

std::string soundFolderFind(const char* commandLineDir) {
    std::error_code error;
    fs::path candidates[3];
    if (commandLineDir && *commandLineDir) candidates[0] = commandLineDir;
    // On failure current_path yields an empty path, so this candidate is skipped.
    candidates[1] = fs::current_path(error);
    // The executable's path is read from the Linux /proc/self/exe link. If that read fails, the
    // third candidate stays empty and is skipped.
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) candidates[2] = exe.parent_path();
    for (const fs::path& folder : candidates) {
        if (holdsSoundDir(folder)) return folder.string();
    }
    return std::string();
}

std::string soundPath(const std::string& folder, const char* name) {
    return folder + "/" + name;
}
