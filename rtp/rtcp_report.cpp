/*
 * Builds the parts of a compound RTCP packet in a caller's buffer. The first is a sender or
 * receiver report for one member, with a report block when that member is a source. The second is
 * the session's SDES items. Each part's length is checked against the space left before any byte
 * is written. rtcpNtpTime supplies the wallclock stamp of sender reports.
 */
#include "rtp/rtcp.h"

#include <chrono>
#include <cstring>

namespace {

constexpr uint32_t kNtpFromUnix = 2208988800u; // seconds from 1900 to 1970

} // namespace

int rtcpGenReport(RtpSession* session, RtpMember* member, uint8_t* buffer, int size) {
    if (!session || !member) return 0;
    if (!buffer) {
        if (session->rtcp) session->rtcp->lastError = RTCP_ERR_NO_BUFFER;
        return 0;
    }
    // A member the session sends to gets a 28-byte SR; a member it receives from adds a 24-byte
    // block, so an SR with a block is 52 bytes.
    const bool sender = member->flags & RTP_MEMBER_DEST;
    const bool block = member->flags & RTP_MEMBER_SOURCE;
    const int head = sender ? RTCP_SR_SIZE : RTCP_RR_SIZE;
    const int length = head + (block ? RTCP_BLOCK_SIZE : 0);
    if (size < length) return 0;

    buffer[0] = static_cast<uint8_t>(RTP_VERSION << 6 | (block ? 1 : 0));
    buffer[1] = sender ? RTCP_TYPE_SR : RTCP_TYPE_RR;
    // The length field counts 32-bit words minus one, so 52 bytes gives 12.
    rtpPut16(buffer + 2, static_cast<uint16_t>(length / 4 - 1));
    rtpPut32(buffer + 4, session->ssrc);
    if (sender) {
        const RtcpNtp ntp = rtcpNtpTime();
        rtpPut32(buffer + 8, ntp.seconds);
        rtpPut32(buffer + 12, ntp.fraction);
        rtpPut32(buffer + 16, session->lastTimestamp);
        rtpPut32(buffer + 20, member->packetsSent);
        rtpPut32(buffer + 24, member->octetsSent);
    }
    if (block) {
        uint8_t* b = buffer + head;
        const RtpLoss loss = rtpSeqLoss(&member->seq);
        rtpPut32(b, member->ssrc);
        b[4] = loss.fraction;
        const auto lost = static_cast<uint32_t>(loss.cumulative);
        // The cumulative loss is written as its low 24 bits, most significant byte first.
        b[5] = static_cast<uint8_t>(lost >> 16);
        b[6] = static_cast<uint8_t>(lost >> 8);
        b[7] = static_cast<uint8_t>(lost);
        rtpPut32(b + 8, loss.extendedMax);
        rtpPut32(b + 12, member->jitter);
        rtpPut32(b + 16, member->lastSrTime);
        rtpPut32(b + 20, 0); // delay since last SR
    }
    return length;
}

int rtcpGenSdes(const RtpSession* session, uint8_t* buffer, int size) {
    if (!session || !buffer) return 0;
    int length = 8; // header and SSRC
    for (const std::string& text : session->sdes)
        if (!text.empty()) length += 2 + static_cast<int>(text.size() > 255 ? 255 : text.size());
    length += 2;              // end item: type 0, length 0
    length += 4 - length % 4; // 1 to 4 zero bytes up to the next 32-bit boundary
    // A 10-byte CNAME gives 8 + 12 + 2 = 22, padded to 24; the memset supplies the end item and
    // the padding as zeros.
    if (size < length) return 0;

    std::memset(buffer, 0, static_cast<size_t>(length));
    buffer[0] = RTP_VERSION << 6 | 1;
    buffer[1] = RTCP_TYPE_SDES;
    rtpPut16(buffer + 2, static_cast<uint16_t>(length / 4 - 1));
    rtpPut32(buffer + 4, session->ssrc);
    uint8_t* item = buffer + 8;
    for (int type = RTP_SDES_CNAME; type <= RTP_SDES_PRIV; ++type) {
        const std::string& text = session->sdes[type - 1];
        if (text.empty()) continue;
        const size_t n = text.size() > 255 ? 255 : text.size();
        item[0] = static_cast<uint8_t>(type);
        item[1] = static_cast<uint8_t>(n);
        std::memcpy(item + 2, text.data(), n);
        item += 2 + n;
    }
    return length;
}

RtcpNtp rtcpNtpTime() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    const auto seconds = duration_cast<std::chrono::seconds>(since);
    const auto micros = duration_cast<microseconds>(since - seconds).count();
    RtcpNtp ntp;
    ntp.seconds = static_cast<uint32_t>(seconds.count()) + kNtpFromUnix;
    // Microseconds become 2^-32 s units through 2^32 / 10^6 = 4294.967296, so 500000 us gives
    // 2^31.
    ntp.fraction = static_cast<uint32_t>(static_cast<double>(micros) * 4294.967296);
    return ntp;
}
