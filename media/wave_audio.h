// The phone's sound device object: capture and playback in the format of the call's codec, one thread
// per direction, and sound files played asynchronously (once or looping) mixed with the call's audio.
// It stands on an AudioBackend (PortAudio, files or silence) chosen at start-up.
//
// Per direction: closed -> open (OpenCapture, OpenPlayback) -> running (StartCapture, StartPlayback) ->
// open (StopCapture, StopPlayback) -> closed (CloseCapture, ClosePlayback). Opening, closing, starting
// and stopping are serialised by the object's lock; the threads never take it.
//
// The capture callback runs on the capture thread with every filled buffer, in order; stopping capture
// first hands it the buffers the device had already filled. The playback source runs on the output
// thread, once per buffer the device can take; when it supplies nothing the device plays silence for
// that buffer's time and the source is asked again. Status lines for the user go through DebugPrint;
// failures inside the threads are printed on standard output.
#pragma once

#include "media/audio_backend.h"
#include "media/wave_audio_output.h"
#include "media/wave_format.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Flags of PlaySoundFile: return at once (otherwise the call returns when the sound has ended), and
// play the sound over and over (only together with WAVE_SOUND_ASYNC).
constexpr int WAVE_SOUND_ASYNC = 0x0001;
constexpr int WAVE_SOUND_LOOP = 0x0008;

// Receives one filled capture buffer: length bytes of the capture format.
using WaveCaptureFn = std::function<int(const uint8_t* data, int length)>;

class WaveAudio {
  public:
    explicit WaveAudio(std::unique_ptr<AudioBackend> backend);
    // Stops the sound file, capture and playback and closes both directions.
    virtual ~WaveAudio();
    WaveAudio(const WaveAudio&) = delete;
    WaveAudio& operator=(const WaveAudio&) = delete;

    // Stores both functions and forgets the buffer sizes. 0, or -1 while a direction is open (the
    // functions in use are kept).
    int SetCallbacks(WaveCaptureFn capture, WavePlaybackFn playbackSource);

    // Opens the default device in the codec's format (waveFormatForCodec). 0, or -1 when already open,
    // for a format the device cannot take, or when the device refuses.
    int OpenCapture(int codec, int bits, int rate, int channels, int frameMs);
    int OpenPlayback(int codec, int bits, int rate, int channels, int frameMs);
    // 0 when closed (or not open); -1 while running or when the device refuses.
    int CloseCapture();
    int ClosePlayback();
    // 0, or -1 unless open and not running, or when the thread cannot be started.
    int StartCapture();
    int StartPlayback();
    // 0, or -1 when not running. Capture hands the buffers already filled to the callback first; after
    // StopPlayback the playback source is not called again.
    int StopCapture();
    int StopPlayback();

    // Plays the sound file at path (flags WAVE_SOUND_ASYNC, WAVE_SOUND_LOOP), replacing any sound being
    // played; a null path stops the sound. 0, or -1 when the file cannot be read, for a loop without
    // WAVE_SOUND_ASYNC, or when the playback device cannot be opened.
    int PlaySoundFile(const char* path, int flags);
    // Stops the sound being played. 0.
    int StopSoundFile();

    int LastResult() const;
    bool IsCaptureOpen() const;
    bool IsCaptureRunning() const;
    bool IsPlaybackOpen() const;
    bool IsPlaybackRunning() const;
    int CaptureBufferSize() const;
    int PlaybackBufferSize() const;
    WaveFormat CaptureFormat() const;
    WaveFormat PlaybackFormat() const;

  private:
    void CaptureLoop();

    mutable std::mutex lock_;
    std::unique_ptr<AudioBackend> backend_;
    WaveCaptureFn capture_;
    WavePlaybackFn playbackSource_;
    int lastResult_ = 0;
    int captureBufferSize_ = 0;
    int playbackBufferSize_ = 0;
    WaveFormat captureFormat_;
    WaveFormat playbackFormat_;
    bool captureOpen_ = false;
    std::atomic<bool> captureStop_{false};
    std::thread captureThread_;
    WaveAudioOutput output_; // after backend_: it plays through it
};
