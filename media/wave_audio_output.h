// The playback side of the sound device: one output thread feeds the playback device with the call's
// audio, taken from its playback source, mixed with the sound file being played. The device is open
// while the call's playback is open or a sound plays, and the thread runs while the call's playback
// runs or a sound plays. When the call's source supplies nothing, the device gets a frame of silence
// (or of the sound alone) and the source is asked again one frame later, so nothing spins.
//
// The operations are called one at a time (WaveAudio serialises them under its lock); WaitSound may be
// called alongside them. Neither the playback source nor anything else runs under this object's lock.
#pragma once

#include "media/audio_backend.h"
#include "media/wave_format.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Fills buffer with up to size bytes of the playback format; returns the bytes supplied (0: none yet).
using WavePlaybackFn = std::function<int(uint8_t* buffer, int size)>;
// 8 kHz mono samples of a sound file.
using WaveSoundClip = std::shared_ptr<const std::vector<int16_t>>;

class WaveAudioOutput {
  public:
    explicit WaveAudioOutput(AudioBackend& backend);
    ~WaveAudioOutput();
    WaveAudioOutput(const WaveAudioOutput&) = delete;
    WaveAudioOutput& operator=(const WaveAudioOutput&) = delete;

    // The call's playback. 0, or -1 when refused (open twice, close or start while running, start or
    // stop in the wrong state) or when the device fails. After StopCall the source is not called again.
    int OpenCall(const WaveFormat& format, int bufferSize);
    int CloseCall();
    int StartCall(WavePlaybackFn source);
    int StopCall();
    bool CallOpen() const;
    bool CallRunning() const;

    // Plays clip from its start, once or looping, replacing any sound being played. 0, or -1 when the
    // device cannot be opened or started.
    int PlaySound(WaveSoundClip clip, bool loop);
    // Stops the sound being played, if any. 0.
    int StopSound();
    // Waits until clip is no longer played: ended, replaced or stopped.
    void WaitSound(const WaveSoundClip& clip);

  private:
    void Run();
    void MixSound(int16_t* samples, int count);
    int EnsureThread();
    void EndThread(std::unique_lock<std::mutex>& lock);
    void ReapThread();

    AudioBackend& backend_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    bool threadRunning_ = false; // set before the thread starts, cleared by the thread as it ends
    bool stopThread_ = false;
    bool deviceOpen_ = false;
    bool callOpen_ = false;
    bool callRunning_ = false;
    bool inSource_ = false; // the thread is calling the playback source
    WaveFormat format_;
    int bufferSize_ = 0;
    WavePlaybackFn source_;
    WaveSoundClip clip_;
    size_t soundPos_ = 0;
    bool soundLoop_ = false;
};
