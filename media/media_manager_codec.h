// The media manager's codec numbers and what each means for the sound device and for RTP.
#pragma once

constexpr int MEDIA_CODEC_ULAW = 0;
constexpr int MEDIA_CODEC_ALAW = 8;
constexpr int MEDIA_CODEC_G729 = 24;

struct MediaCodecInfo {
    int bytesPerPacket; // RTP payload bytes per packet
    int frameMs;        // audio per packet and per sound buffer
    int sampleBits;     // bits per sample of the sound device format
    int payloadType;    // RTP payload type
    int timestampStep;  // RTP timestamp units per packet (8 kHz clock)
};

// The row of the codec; any number other than 24 and 8 gets the u-law row (G.711 values).
MediaCodecInfo mediaCodecInfo(int codec);
