// Received RTP datagrams: the header check must stay inside the datagram whatever its length, version,
// CSRC count, extension or padding; the sequence check then runs on the sequence numbers it found.
#include "rtp/rtp_packet.h"
#include "rtp/rtp_seq.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    // An exact copy, so a read one byte past the datagram is caught.
    std::vector<uint8_t> datagram(data, data + size);
    RtpPacketInfo info;
    if (rtpPacketParse(datagram.data(), static_cast<int>(size), &info) != RTP_ERR_NONE) return 0;
    if (info.payloadOffset < RTP_HEADER_SIZE || info.payloadLength < 0 ||
        static_cast<size_t>(info.payloadOffset) + static_cast<size_t>(info.payloadLength) > size)
        std::abort();
    unsigned sum = 0;
    for (int i = 0; i < info.payloadLength; ++i)
        sum += datagram[static_cast<size_t>(info.payloadOffset + i)];

    // The payload read as a run of sequence numbers from the source this header introduced.
    RtpSeqState seq;
    seq.probation = 1;
    rtpSeqInit(&seq, info.sequence);
    uint32_t jitter = 0;
    const uint8_t* p = datagram.data() + info.payloadOffset;
    for (int i = 0; i + 1 < info.payloadLength; i += 2) {
        const uint16_t s = rtpGet16(p + i);
        if (rtpSeqUpdate(&seq, s)) rtpJitterUpdate(&jitter, &seq, sum + static_cast<uint32_t>(i), s);
    }
    rtpSeqLoss(&seq);
    return 0;
}
