/*
 * Keeps one bcg729 encoder and one decoder for the whole process, each a function-local static
 * with its own mutex, so coding on one side never waits for the other. Every public call holds its
 * side's lock; the init calls replace the state, and the coding calls create it when it is
 * missing. The destructors close whatever state is left at exit.
 */
#include "media/g729.h"

#include <mutex>

extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

namespace {

struct Encoder {
    std::mutex lock;
    bcg729EncoderChannelContextStruct* state = nullptr;

    // Caller holds the lock.
    bool reset() {
        if (state) closeBcg729EncoderChannel(state);
        state = initBcg729EncoderChannel(0);
        return state != nullptr;
    }
    ~Encoder() {
        if (state) closeBcg729EncoderChannel(state);
    }
};

struct Decoder {
    std::mutex lock;
    bcg729DecoderChannelContextStruct* state = nullptr;

    bool reset() {
        if (state) closeBcg729DecoderChannel(state);
        state = initBcg729DecoderChannel();
        return state != nullptr;
    }
    ~Decoder() {
        if (state) closeBcg729DecoderChannel(state);
    }
};

// Made on first use, so the lock exists before any call.
Encoder& encoder() {
    static Encoder instance;
    return instance;
}

Decoder& decoder() {
    static Decoder instance;
    return instance;
}

} // namespace

int g729EncoderInit() {
    Encoder& e = encoder();
    std::lock_guard<std::mutex> guard(e.lock);
    return e.reset() ? 0 : -1;
}

int g729DecoderInit() {
    Decoder& d = decoder();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.reset() ? 0 : -1;
}

int g729Encode(const int16_t* samples, uint8_t* frame) {
    if (!samples || !frame) return -1;
    Encoder& e = encoder();
    std::lock_guard<std::mutex> guard(e.lock);
    // A missing state is made here, so coding works without g729EncoderInit having succeeded.
    if (!e.state && !e.reset()) return -1;
    uint8_t length = 0;
    bcg729Encoder(e.state, samples, frame, &length);
    // Any length other than G729_FRAME_BYTES is a failure.
    return length == G729_FRAME_BYTES ? 0 : -1;
}

int g729Decode(const uint8_t* frame, int16_t* samples, int badFrame) {
    // frame may be null only when badFrame is set.
    if (!samples || (!frame && !badFrame)) return -1;
    Decoder& d = decoder();
    std::lock_guard<std::mutex> guard(d.lock);
    if (!d.state && !d.reset()) return -1;
    // A lost frame goes to bcg729 as a full-length frame of zeros flagged as erased, never as a null or
    // empty bit stream, so the decoder conceals it from its history.
    static constexpr uint8_t kLost[G729_FRAME_BYTES] = {};
    bcg729Decoder(d.state, badFrame ? kLost : frame, G729_FRAME_BYTES, badFrame ? 1 : 0, 0, 0, samples);
    return 0;
}
