/*
 * Moves RTP packets between a session's socket and its members. rtpWrite fills in unset header
 * fields for each destination and sends to each one. rtpRead and rtpReadNoWait share readOne,
 * which receives a datagram and checks its header. It then runs the sequence check of a known
 * source or adopts an unknown one. Both directions update the member counters the RTCP reports are
 * built from and end with rtcpCheckTimer, which can send a due report.
 */
#include "rtp/rtcp.h"
#include "rtp/rtp_member.h"
#include "rtp/rtp_session.h"

#include <cerrno>
#include <sys/socket.h>

namespace {

// The payload must start after the 12-byte fixed header and end inside the buffer; the end is
// checked as offsets, payload offset <= bufferSize - payloadLength. Example: bufferSize 236,
// payload at 12 and length 224 passes (12 <= 12), length 225 fails.
bool payloadInBuffer(const RtpPacket* p) {
    return p->buffer && p->payload >= p->buffer + RTP_HEADER_SIZE && p->payloadLength >= 0 &&
           p->payload - p->buffer <= p->bufferSize - p->payloadLength;
}

// A new source: the member at its address adopts it, or a new entry is made. -1 when the table is full.
int adoptSource(RtpSession* session, uint32_t ssrc, const sockaddr_in& from) {
    // Matching by address first lets a destination entry from rtpAddDest, which has no SSRC yet,
    // take on the sender's SSRC instead of a second entry being made.
    int index = rtpMemberFindByAddr(session, from);
    if (index < 0) {
        if (static_cast<int>(session->members.size()) >= RTP_MEMBERS_MAX) return -1;
        session->members.emplace_back();
        index = static_cast<int>(session->members.size()) - 1;
    }
    RtpMember& member = session->members[index];
    member.ssrc = ssrc;
    member.flags |= RTP_MEMBER_SOURCE;
    ++session->sourceCount;
    rtpMemberSetAddr(&member, from);
    // Probation 1 means the next packet must be exactly one sequence number higher before
    // rtpSeqUpdate accepts the source; readOne then restarts the counters at this packet's number.
    member.seq = RtpSeqState{};
    member.seq.probation = 1;
    return index;
}

int readOne(RtpSession* session, RtpPacket* packet, int flags) {
    if (!session) return -1;
    if (!packet || !packet->buffer || packet->bufferSize <= 0) {
        session->lastError = RTP_ERR_NO_PACKET;
        return -1;
    }
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    ssize_t n;
    // Interrupted receives are retried; any other failure, including no datagram waiting under
    // MSG_DONTWAIT, reports RTP_ERR_SOCKET.
    do {
        n = recvfrom(session->sock->fd, packet->buffer, static_cast<size_t>(packet->bufferSize), flags,
                     reinterpret_cast<sockaddr*>(&from), &fromSize);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        session->lastError = RTP_ERR_SOCKET;
        return -1;
    }
    const int length = static_cast<int>(n);
    RtpPacketInfo info;
    if (int error = rtpPacketParse(packet->buffer, length, &info)) {
        session->lastError = error;
        return -1;
    }
    packet->payload = packet->buffer + info.payloadOffset;
    packet->payloadLength = info.payloadLength;

    // Only entries flagged as sources are found here, so a destination-only entry falls through to
    // adoptSource.
    int index = rtpMemberFindBySsrc(session, info.ssrc);
    const bool known = index >= 0;
    if (known) {
        // While the source is on probation a non-sequential packet is refused here with
        // RTP_ERR_SEQUENCE, though the packet's payload fields were already set above.
        if (!rtpSeqUpdate(&session->members[index].seq, info.sequence)) {
            session->lastError = RTP_ERR_SEQUENCE;
            return -1;
        }
    } else {
        index = adoptSource(session, info.ssrc, from);
        if (index < 0) {
            session->lastError = RTP_ERR_TABLE_FULL;
            return -1;
        }
        rtpSeqInit(&session->members[index].seq, info.sequence);
    }

    session->lastError = RTP_ERR_NONE;
    // The packet that introduces a source is returned as valid but adds to no byte count or
    // jitter, and drains no RTCP input; it only starts the sequence state.
    if (known) {
        RtpMember& member = session->members[index];
        member.octetsReceived += static_cast<uint32_t>(info.payloadLength);
        // Arrival time in timestamp units, as the jitter of a report block is counted in them.
        const uint32_t arrival = rtpTickMs() * (RTP_CLOCK_RATE / 1000);
        // With RTP_CLOCK_RATE 8000 each millisecond is 8 units, so a tick of 1500 ms gives arrival
        // 12000; the product wraps at 2^32 like the RTP timestamp.
        rtpJitterUpdate(&member.jitter, &member.seq, arrival, info.timestamp);
        if (session->rtcpEnabled) rtcpDrainInput(session);
    }
    // Runs after every accepted packet, from a known or a new source, so reports fall due on a
    // session that only receives.
    rtcpCheckTimer(session);
    return length;
}

} // namespace

int rtpWrite(RtpSession* session, RtpPacket* packet) {
    if (!session) return -1;
    if (!packet || !payloadInBuffer(packet)) {
        session->lastError = RTP_ERR_NO_PACKET;
        return -1;
    }
    uint8_t* head = packet->buffer;
    // Header length plus payload: with two CSRCs the payload sits at offset 20, so a 160-byte
    // payload sends 180 bytes.
    const int length = static_cast<int>(packet->payload - head) + packet->payloadLength;
    int sent = 0;
    for (RtpMember& member : session->members) {
        if (!(member.flags & RTP_MEMBER_DEST)) continue;
        // Only a zero sequence field is filled in, from this destination's counter plus one;
        // whatever the field then holds becomes the destination's last sequence number and stays
        // in the buffer.
        if (rtpGet16(head + 2) == 0) rtpPut16(head + 2, static_cast<uint16_t>(member.sequence + 1));
        member.sequence = rtpGet16(head + 2);
        // A zero SSRC field takes the session's SSRC.
        if (rtpGet32(head + 8) == 0) rtpPut32(head + 8, session->ssrc);
        sent = cxSockSendTo(session->sock, head, length, &member.rtpAddr);
        if (sent < 0) {
            session->lastError = RTP_ERR_SOCKET;
            return -1;
        }
        // The sent counters count payload bytes only, not the header.
        member.octetsSent += static_cast<uint32_t>(packet->payloadLength);
        ++member.packetsSent;
    }
    // Stored after the loop, so it is kept even with no destinations.
    session->lastTimestamp = rtpGet32(head + 4);
    rtcpCheckTimer(session);
    return sent;
}

int rtpRead(RtpSession* session, RtpPacket* packet) {
    return readOne(session, packet, 0);
}

int rtpReadNoWait(RtpSession* session, RtpPacket* packet) {
    return readOne(session, packet, MSG_DONTWAIT);
}
