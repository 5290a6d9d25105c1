// The media manager carries a call's audio between the sound device and the RTP slot interface, and
// plays the phone's sounds: the looping call-progress sounds (ring, ring-back, busy) and the key
// tones, which are played locally and, during a G.711 call, also sent in-band to the peer.
//
// One instance per process (the RTP read callback has no context). A call's media starts with
// SetCodec, OpenRtp and StartAudio, in that order, and ends with StopMedia; call-progress sounds and
// key tones are independent of that cycle. Codecs: 0 u-law, 8 a-law (the sound device codes G.711
// itself), 24 G.729 (coded here from 16-bit samples).
//
// Four contexts meet here: the caller of the operations (call manager or window), the sound device's
// capture thread (OnCapture), its playback thread (OnPlayback) and the RTP read thread
// (OnRtpPayload). The receive buffer has its own lock, sending is serialised by the RTP slot's lock,
// and the key tone being sent has the manager's lock. Status lines go through DebugPrint.
#pragma once

#include "media/audio_backend.h"
#include "media/byte_ring.h"
#include "media/media_manager_tones.h"
#include "media/wave_audio.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// Bytes of payload the receive buffer holds: about half a second of G.711.
constexpr int MEDIA_RECEIVE_BUFFER = 4096;
// RTP slots the manager asks the slot interface for, and the one it uses for calls.
constexpr int MEDIA_RTP_SLOTS = 2;
constexpr int MEDIA_RTP_SLOT = 0;

class MediaManager {
  public:
    // The sound device stands on backend (PortAudio, files or silence, chosen at start-up).
    explicit MediaManager(std::unique_ptr<AudioBackend> backend);
    // Stops the sound device, ends the RTP slot interface and frees the receive buffer.
    ~MediaManager();
    MediaManager(const MediaManager&) = delete;
    MediaManager& operator=(const MediaManager&) = delete;

    // One-time set-up: RTP slot interface and slot 0 opened (its port is the one to announce), the
    // sound folder found (soundDir first when given, then the working directory, then beside the
    // executable), receive buffer, sound device callbacks, G.729 coder reset, the 24 tone files read.
    // 0, or -1 when the RTP interface cannot start, another manager is set up, or a tone file is
    // missing (a status line names it).
    int Init(const char* soundDir = nullptr);

    // Stores the codec and the packet size, frame time and sample bits of its row. 0.
    int SetCodec(int codec);
    // Opens the RTP slot (a new session after StopMedia) with the codec's payload type, adds the peer
    // as destination and (re)starts the RTP read thread. 0, whatever failed (status lines tell).
    int OpenRtp(const char* address, int port, int codec);
    // Opens the call's RTP slot when it is closed, so that an offer or answer can announce the port
    // really bound: the local RTP port, or -1 when no session could be opened.
    int OpenLocalRtp();
    // Opens and starts capture, then playback, in the codec's format. 0, or -1 (nothing already
    // opened is closed).
    int StartAudio(int codec);
    // Stops playback and capture, closes both, closes the RTP slot, forgets the codec (-1) and any key
    // tone being sent, and empties the receive buffer. 0.
    int StopMedia();

    // Ring, ring-back and busy sounds, looping until replaced or stopped. 1.
    int PlayRing();
    int PlayRingBack();
    int PlayBusy();
    // Stops the sound being played. 1.
    int StopSound();
    // Plays the key's sound once (0-9 the digits, 10 "#", 11 "*") and, while a call's audio is
    // captured with G.711, sends the key's tone in place of the microphone audio. 0, or -1 for an
    // index outside 0..11.
    int PlayKeyTone(int index);

    // The sound device's capture function: codes and sends one captured buffer. The bytes sent.
    int OnCapture(const uint8_t* data, int length);
    // The sound device's playback source: fills buffer with received audio. The bytes supplied.
    int OnPlayback(uint8_t* buffer, int size);
    // The RTP read callback: stores a received payload for playback. The bytes stored.
    int OnRtpPayload(int slot, const uint8_t* payload, int length);

    // Set by the call manager while a call's media runs; not used here.
    std::atomic<int> active{0};

    int Codec() const { return codec_; }
    int BytesPerPacket() const { return bytesPerPacket_; }
    int FrameTime() const { return frameTime_; }
    int SampleBits() const { return sampleBits_; }
    const std::string& SoundFolder() const { return soundFolder_; }
    // Lent: the receive buffer and the sound device.
    ByteRing* ReceiveBuffer() const { return ring_; }
    WaveAudio* SoundDevice() const { return wave_.get(); }

  private:
    int PlayLooping(const char* name);
    // Takes the next piece (at most one packet) of the armed key tone into out: its length, or -1
    // when no G.711 key tone is armed.
    int TakeKeyTone(int codec, uint8_t* out);

    const int slot_ = MEDIA_RTP_SLOT;
    std::atomic<int> bytesPerPacket_{0};
    std::atomic<int> frameTime_{0};
    std::atomic<int> sampleBits_{0};
    std::atomic<int> codec_{0};
    std::atomic<int> keyTone_{-1};
    int keyTonePos_ = 0; // under lock_
    std::string soundFolder_;
    std::unique_ptr<WaveAudio> wave_;
    ByteRing* ring_ = nullptr;
    std::mutex lock_; // arming and taking the key tone
    MediaKeyToneTables tones_;
    bool rtpStarted_ = false;    // this manager started the slot interface
    bool readerStarted_ = false; // the RTP read thread runs with this manager's callback
};
