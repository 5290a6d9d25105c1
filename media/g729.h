// ITU-T G.729 (8 kbit/s CS-ACELP) frame coder with one process-wide encoder state and one decoder
// state. A frame is 80 samples (10 ms at 8 kHz) coded into 10 bytes: the 80 bits of the 11 coder
// parameters (8, 10, 8, 1, 13, 4, 7, 5, 13, 4 and 7 bits), most significant bit first, which is the
// G.729 RTP payload of RFC 3551. Voice activity detection is off: every frame is a full speech frame.
//
// The encoder and the decoder each have their own lock, so the capture side and the playback side
// never wait for each other. The states carry over from one call to the next until reset.
#pragma once

#include <cstdint>

constexpr int G729_FRAME_SAMPLES = 80;
constexpr int G729_FRAME_BYTES = 10;

// Reset the encoder or the decoder state (the first coding call also sets it up). 0, or -1 when the
// state cannot be had.
int g729EncoderInit();
int g729DecoderInit();

// 80 samples in, one 10-byte frame out. 0, or -1 for a null argument or no encoder state.
int g729Encode(const int16_t* samples, uint8_t* frame);
// One 10-byte frame in, 80 samples out. A non-zero badFrame marks the frame as lost: the decoder
// conceals it from its history and does not read frame (which may then be null). 0, or -1 for a null
// argument or no decoder state.
int g729Decode(const uint8_t* frame, int16_t* samples, int badFrame);
