// Where the phone's own sound files are and what they are called. The sound folder is the directory
// that holds the "Sound" directory; every name below is relative to it and uses "/".
#pragma once

#include <string>

inline constexpr const char* SOUND_RING_FILE = "Sound/Ring.wav";
inline constexpr const char* SOUND_RINGBACK_FILE = "Sound/RingBackTone.wav";
inline constexpr const char* SOUND_BUSY_FILE = "Sound/BusyTone.wav";

// Key tones 0 to 11: the digits, then "#" (10) and "*" (11).
constexpr int SOUND_KEY_TONES = 12;
// Longest pre-encoded key tone the phone loads; a longer file is cut to this many bytes.
constexpr int SOUND_KEY_TONE_MAX = 2048;

// "Sound/DTMF0.wav" to "Sound/DTMF9.wav", "Sound/DTMFP.wav", "Sound/DTMFS.wav"; null for any other index.
const char* soundKeyWavFile(int index);
// The raw G.711 key tone: "Sound/atone<k>.pcm" (a-law) or "Sound/utone<k>.pcm" (u-law), k as above.
const char* soundKeyToneFile(int index, bool alaw);

// The sound folder: the first of commandLineDir (when given), the working directory and the
// executable's directory that holds a "Sound" directory; empty when none does. No length limit.
std::string soundFolderFind(const char* commandLineDir);
// folder + "/" + name.
std::string soundPath(const std::string& folder, const char* name);
