// RTP packets (RFC 3550 section 5.1, version 2, network byte order): the send buffer with its header
// writer, and the check of a received datagram as a pure function.
#pragma once

#include <cstdint>

// Room a packet buffer keeps beyond its payload: the fixed header (12), up to 15 CSRCs (60) and 4 spare.
constexpr int RTP_PACKET_OVERHEAD = 76;
constexpr int RTP_HEADER_SIZE = 12;
constexpr int RTP_VERSION = 2;

// Session error codes (RtpSession::lastError).
enum RtpError {
    RTP_ERR_NONE = 0,
    RTP_ERR_NO_PACKET = 1,  // no packet (or no buffer) given, or the payload lies outside the buffer
    RTP_ERR_SOCKET = 2,     // a send or receive failed
    RTP_ERR_VERSION = 3,    // version not 2
    RTP_ERR_PADDING = 4,    // padding count larger than the packet
    RTP_ERR_SHORT = 5,      // datagram shorter than its own header (CSRC list, extension)
    RTP_ERR_TABLE_FULL = 6, // a new source arrived while the member table was full
    RTP_ERR_SEQUENCE = 7,   // refused by the sequence check
};

struct RtpPacket {
    uint8_t* payload = nullptr; // inside buffer
    int payloadLength = 0;
    uint8_t* buffer = nullptr; // owned
    int bufferSize = 0;
};

// Header values for a packet to send. A sequence number or SSRC of 0 is filled in by rtpWrite.
struct RtpHeader {
    uint32_t timestamp = 0;
    uint8_t marker = 0;      // bit 0
    uint8_t payloadType = 0; // 7 bits
    uint16_t sequence = 0;
    uint32_t ssrc = 0;
    const uint32_t* csrc = nullptr; // csrcCount entries, host order
    uint8_t csrcCount = 0;          // 4 bits
};

// The fields of a received datagram that passed the header checks.
struct RtpPacketInfo {
    uint8_t marker = 0;
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    int csrcCount = 0;
    int payloadOffset = 0; // after the CSRC list and any header extension
    int payloadLength = 0; // without padding
};

// A zeroed buffer of payloadSize + RTP_PACKET_OVERHEAD bytes with version 2 in the first byte and the
// payload at offset 12 (length 0). 0, or -1 for a null packet, a negative size or no memory.
int rtpPacketAlloc(RtpPacket* packet, int payloadSize);
// Releases the buffer and clears the record. 0, or -1 for null.
int rtpPacketFree(RtpPacket* packet);
// Writes the fixed header and CSRC list at the start of the buffer and points the payload after them.
// 0, or -1 without a packet, a buffer or header values, or when the header does not fit the buffer.
int rtpSetHeader(RtpPacket* packet, const RtpHeader* header);

// Checks the datagram data[0..length) and fills info. 0, or the RtpError that refuses it. Reads nothing
// outside the datagram: a header extension is skipped, the extension bit being honoured.
int rtpPacketParse(const uint8_t* data, int length, RtpPacketInfo* info);

// Big-endian accessors for packet bytes.
inline uint16_t rtpGet16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t rtpGet32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
inline void rtpPut16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void rtpPut32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
