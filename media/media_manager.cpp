#include "media/media_manager.h"

#include "cx/debug_print.h"
#include "media/g729.h"
#include "media/media_manager_codec.h"
#include "media/sound_files.h"
#include "rtp/kiv_rtp.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// The manager the RTP read callback delivers to (the callback has no context).
std::atomic<MediaManager*> g_manager{nullptr};

void onRtpRead(int slot, const uint8_t* payload, int length) {
    if (MediaManager* manager = g_manager.load()) manager->OnRtpPayload(slot, payload, length);
}

__attribute__((format(printf, 1, 2))) void status(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    DebugPrint(line);
}

} // namespace

MediaManager::MediaManager(std::unique_ptr<AudioBackend> backend)
    : wave_(std::make_unique<WaveAudio>(std::move(backend))) {}

MediaManager::~MediaManager() {
    // The sound device's threads go first: they send through the slot interface and use the ring.
    wave_.reset();
    if (rtpStarted_) {
        kivRTPEnd();
        MediaManager* self = this;
        g_manager.compare_exchange_strong(self, nullptr);
    }
    byteRingFree(ring_);
}

int MediaManager::Init(const char* soundDir) {
    int result = 0;
    if (!rtpStarted_) {
        MediaManager* none = nullptr;
        if (g_manager.compare_exchange_strong(none, this)) {
            rtpStarted_ = kivRTPInit(MEDIA_RTP_SLOTS) == 0;
            if (!rtpStarted_) g_manager = nullptr;
        }
    }
    if (rtpStarted_) {
        DebugPrint("[MediaManager] RTP initialize successful.");
    } else {
        DebugPrint("[MediaManager] RTP initialize fail!");
        result = -1;
    }

    soundFolder_ = soundFolderFind(soundDir);
    if (soundFolder_.empty()) {
        // No folder holds the sounds: the status line below names the first tone file looked for.
        std::error_code error;
        soundFolder_ = soundDir && *soundDir ? soundDir : std::filesystem::current_path(error).string();
    }

    if (!ring_) ring_ = byteRingNew(MEDIA_RECEIVE_BUFFER);
    if (!ring_) result = -1;
    wave_->SetCallbacks([this](const uint8_t* data, int length) { return OnCapture(data, length); },
                        [this](uint8_t* buffer, int size) { return OnPlayback(buffer, size); });
    g729EncoderInit();
    g729DecoderInit();
    if (rtpStarted_) kivRTPOpen(slot_, bytesPerPacket_, frameTime_, 0);

    std::string missing;
    if (mediaKeyTonesLoad(soundFolder_, &tones_, &missing) != 0) {
        status("[MediaManager] Cannot open the key tone file %s", missing.c_str());
        result = -1;
    }
    return result;
}

int MediaManager::SetCodec(int codec) {
    if (codec == MEDIA_CODEC_G729) DebugPrint("Use G.729 codec");
    const MediaCodecInfo info = mediaCodecInfo(codec);
    codec_ = codec;
    bytesPerPacket_ = info.bytesPerPacket;
    frameTime_ = info.frameMs;
    sampleBits_ = info.sampleBits;
    return 0;
}

int MediaManager::OpenRtp(const char* address, int port, int codec) {
    byteRingReset(ring_);
    if (kivRTPOpen(slot_, bytesPerPacket_, frameTime_, mediaCodecInfo(codec).payloadType) < 0)
        DebugPrint("[MediaManager] Open local RTP port fail!");
    else
        DebugPrint("[MediaManager] Open local RTP port successful.");
    byteRingReset(ring_);
    status("[MediaManager] Open peer RTP: %s:%d\n", address ? address : "", port);
    kivRTPAddDest(slot_, address, port);
    status("[MediaManager] Local RTP port (%d)\n", kivRTPGetPort(slot_));
    readerStarted_ = kivRTPSetReadCB(onRtpRead) != nullptr;
    return 0;
}

int MediaManager::OpenLocalRtp() {
    int port = kivRTPGetPort(slot_);
    if (port > 0) return port;
    const int codec = codec_ < 0 ? MEDIA_CODEC_ULAW : codec_.load();
    if (kivRTPOpen(slot_, bytesPerPacket_, frameTime_, mediaCodecInfo(codec).payloadType) < 0) {
        DebugPrint("[MediaManager] Open local RTP port fail!");
        return -1;
    }
    port = kivRTPGetPort(slot_);
    return port > 0 ? port : -1;
}

int MediaManager::StartAudio(int codec) {
    if (wave_->OpenCapture(codec, sampleBits_, AUDIO_RATE, 1, frameTime_) != 0) {
        DebugPrint("[MediaManager] Open WaveIn Error!\n");
        return -1;
    }
    if (wave_->StartCapture() != 0) {
        DebugPrint("[MediaManager] Record Error!\n");
        return -1;
    }
    if (wave_->OpenPlayback(codec, sampleBits_, AUDIO_RATE, 1, frameTime_) != 0) {
        DebugPrint("[MediaManager] Open WaveOut Error!\n");
        return -1;
    }
    if (wave_->StartPlayback() != 0) {
        DebugPrint("[MediaManager] Playing Error!\n");
        return -1;
    }
    return 0;
}

int MediaManager::StopMedia() {
    wave_->StopPlayback();
    wave_->StopCapture();
    byteRingReset(ring_);
    wave_->CloseCapture();
    wave_->ClosePlayback();
    kivRTPClose(slot_);
    // A socket the read thread still waits on stays bound until its wait ends: starting the thread
    // afresh lets go of the port now, so the next call finds it free again.
    if (readerStarted_) kivRTPSetReadCB(onRtpRead);
    codec_ = -1;
    keyTone_ = -1;
    byteRingReset(ring_);
    return 0;
}

int MediaManager::PlayLooping(const char* name) {
    // A missing sound file is not reported: the phone works on without it.
    wave_->PlaySoundFile(soundPath(soundFolder_, name).c_str(), WAVE_SOUND_ASYNC | WAVE_SOUND_LOOP);
    return 1;
}

int MediaManager::PlayRing() {
    return PlayLooping(SOUND_RING_FILE);
}

int MediaManager::PlayRingBack() {
    return PlayLooping(SOUND_RINGBACK_FILE);
}

int MediaManager::PlayBusy() {
    return PlayLooping(SOUND_BUSY_FILE);
}

int MediaManager::StopSound() {
    wave_->StopSoundFile();
    return 1;
}

int MediaManager::PlayKeyTone(int index) {
    const char* name = soundKeyWavFile(index);
    if (!name) return -1;
    wave_->PlaySoundFile(soundPath(soundFolder_, name).c_str(), WAVE_SOUND_ASYNC);
    // Only a call's captured audio carries the tone: a key pressed while dialling is heard, not sent
    // at the start of the next call.
    if (wave_->IsCaptureRunning()) {
        std::lock_guard<std::mutex> hold(lock_);
        keyTone_ = index;
        keyTonePos_ = 0;
    }
    return 0;
}
