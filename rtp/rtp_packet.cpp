/*
 * Allocates and frees packet buffers, writes the fixed header and CSRC list of an outgoing packet,
 * and checks an incoming datagram by walking its header, CSRC list, extension and padding. Each
 * length is compared with the datagram before the bytes it covers are read.
 */
#include "rtp/rtp_packet.h"

#include <cstring>
#include <new>

int rtpPacketAlloc(RtpPacket* packet, int payloadSize) {
    // The cap keeps payloadSize + 76 within int.
    if (!packet || payloadSize < 0 || payloadSize > (1 << 30)) return -1;
    const int size = payloadSize + RTP_PACKET_OVERHEAD;
    // The trailing () zeroes the buffer, so the sequence and SSRC fields start at 0 and rtpWrite
    // fills them in unless a header is set.
    auto* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(size)]();
    if (!buffer) return -1;
    buffer[0] = RTP_VERSION << 6;
    *packet = RtpPacket{buffer + RTP_HEADER_SIZE, 0, buffer, size};
    return 0;
}

int rtpPacketFree(RtpPacket* packet) {
    if (!packet) return -1;
    delete[] packet->buffer;
    *packet = RtpPacket{};
    return 0;
}

int rtpSetHeader(RtpPacket* packet, const RtpHeader* header) {
    if (!packet || !packet->buffer || !header) return -1;
    // The count is taken modulo 16 to fit the 4-bit field; two CSRCs give a 20-byte header.
    const int count = header->csrcCount & 0x0f;
    if (count > 0 && !header->csrc) return -1;
    const int length = RTP_HEADER_SIZE + 4 * count;
    if (length > packet->bufferSize) return -1;
    uint8_t* p = packet->buffer;
    // The first byte is rewritten whole, so the padding and extension bits are cleared.
    p[0] = static_cast<uint8_t>(RTP_VERSION << 6 | count);
    p[1] = static_cast<uint8_t>((header->marker & 1) << 7 | (header->payloadType & 0x7f));
    rtpPut16(p + 2, header->sequence);
    rtpPut32(p + 4, header->timestamp);
    rtpPut32(p + 8, header->ssrc);
    for (int i = 0; i < count; ++i)
        rtpPut32(p + RTP_HEADER_SIZE + 4 * i, header->csrc[i]);
    // Only the payload pointer moves; payloadLength stays as it was.
    packet->payload = p + length;
    return 0;
}

int rtpPacketParse(const uint8_t* data, int length, RtpPacketInfo* info) {
    if (!data || !info || length < 0) return RTP_ERR_NO_PACKET;
    if (length < 1) return RTP_ERR_SHORT;
    // The version is checked before the fixed-header length, so a short datagram of another
    // version reports RTP_ERR_VERSION.
    if (data[0] >> 6 != RTP_VERSION) return RTP_ERR_VERSION;
    if (length < RTP_HEADER_SIZE) return RTP_ERR_SHORT;
    const bool padded = data[0] & 0x20;
    const bool extended = data[0] & 0x10;
    const int csrcCount = data[0] & 0x0f;
    int header = RTP_HEADER_SIZE + 4 * csrcCount;
    if (header > length) return RTP_ERR_SHORT;
    if (extended) {
        // Profile-defined extension: 16-bit profile word, 16-bit length in words, then the words.
        if (header + 4 > length) return RTP_ERR_SHORT;
        // Example: one CSRC puts the header end at 16; an extension length word of 2 adds 4 + 8,
        // giving 28.
        header += 4 + 4 * rtpGet16(data + header + 2);
        if (header > length) return RTP_ERR_SHORT;
    }
    int padding = 0;
    if (padded) {
        padding = data[length - 1];
        // The count is the last byte and may not reach into the header; a count of 0 is accepted.
        // Example: 200 bytes, header 12 and count 4 give a 184-byte payload.
        if (padding > length - header) return RTP_ERR_PADDING;
    }
    info->marker = data[1] >> 7;
    info->payloadType = data[1] & 0x7f;
    info->sequence = rtpGet16(data + 2);
    info->timestamp = rtpGet32(data + 4);
    info->ssrc = rtpGet32(data + 8);
    info->csrcCount = csrcCount;
    info->payloadOffset = header;
    info->payloadLength = length - header - padding;
    return RTP_ERR_NONE;
}
