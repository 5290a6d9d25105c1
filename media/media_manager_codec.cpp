/*
 * Maps a codec number to its RTP packet size, frame length, sample bits, payload type and
 * timestamp step.
 */
#include "media/media_manager_codec.h"

MediaCodecInfo mediaCodecInfo(int codec) {
    switch (codec) {
    case MEDIA_CODEC_G729:
        return MediaCodecInfo{10, 10, 16, 18, 80};
    case MEDIA_CODEC_ALAW:
        return MediaCodecInfo{160, 20, 8, 8, 160};
    default:
        return MediaCodecInfo{160, 20, 8, 0, 160};
    }
}
