// RTP sessions (RFC 3550): one RTP and one RTCP socket, the members the session sends to and receives
// from, and their statistics.
//
// A session has no lock of its own: calls on one session must not overlap. The slot interface
// (kiv_rtp.h) serialises them with the slot lock, held by the sending thread and by the read thread
// around each read.
#pragma once

#include "cx/cx_sock.h"
#include "rtp/rtcp_state.h"
#include "rtp/rtp_packet.h"
#include "rtp/rtp_seq.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int RTP_FIRST_PORT = 9000; // the port search runs over even ports from here
constexpr int RTP_PORT_LIMIT = 10000;
constexpr double RTP_DEFAULT_BANDWIDTH = 20480.0;
// The member table refuses new sources beyond this many entries, so packets from ever new SSRCs
// cannot grow it (or the reports sent to its members) without bound.
constexpr int RTP_MEMBERS_MAX = 64;

enum RtpSdesType {
    RTP_SDES_END = 0,
    RTP_SDES_CNAME = 1,
    RTP_SDES_NAME,
    RTP_SDES_EMAIL,
    RTP_SDES_PHONE,
    RTP_SDES_LOC,
    RTP_SDES_TOOL,
    RTP_SDES_NOTE,
    RTP_SDES_PRIV,
};
constexpr int RTP_SDES_COUNT = 8;

enum RtpMemberFlag {
    RTP_MEMBER_SOURCE = 1, // packets are received from it
    RTP_MEMBER_DEST = 2,   // packets are sent to it
};

struct RtpMember {
    uint32_t ssrc = 0; // 0 for a destination that never sent
    int flags = 0;     // RtpMemberFlag bits
    CxSockAddr rtpAddr{};
    CxSockAddr rtcpAddr{}; // same host, port plus one
    uint32_t octetsSent = 0;
    uint32_t packetsSent = 0;
    uint32_t octetsReceived = 0;
    uint16_t sequence = 0;   // last sequence number sent to it
    uint32_t lastSrTime = 0; // always 0: reports from peers are not read
    RtpSeqState seq{};
    uint32_t jitter = 0;
};

struct RtpSession {
    CxSock* sock = nullptr;
    CxSockAddr localAddr{}; // its port is the local RTP port
    uint32_t ssrc = 0;
    int lastError = 0;
    std::string sdes[RTP_SDES_COUNT]; // CNAME .. PRIV, by RtpSdesType - 1
    double bandwidth = 0.0;
    uint32_t lastTimestamp = 0; // RTP timestamp of the last packet sent
    int rtcpEnabled = 0;
    RtcpState* rtcp = nullptr;
    std::vector<RtpMember> members; // entries never leave it
    int destCount = 0;
    int sourceCount = 0;
    uint32_t nextReportTime = 0; // tick at which the report is due, 0 when not armed
};

// Starts the socket layer for the library. 0.
int rtpLibInit();
// Cleans what rtpLibInit started.
void rtpLibEnd();

// A session on port (nonzero), or on the first even port from 9000 below 10000 whose odd neighbour is
// free too (port 0). A zero ssrc draws one from the strong random source. Null on failure.
RtpSession* rtpOpen(uint16_t port, uint32_t ssrc, const char* cname);
// Closes the RTCP part and both sockets and frees the session (no BYE). 0, or -1 for null.
int rtpClose(RtpSession* session);
// Stores a copy of text as CNAME when text is given; the stored CNAME ("" when none, or null session).
const char* rtpSetCname(RtpSession* session, const char* text);
// The session bandwidth; the RTCP bandwidth becomes 5% of it.
void rtpSetBandwidth(RtpSession* session, double bandwidth);
// Marks the member at address as a destination (adding it when new), gives it a fresh random
// sequence number and arms the RTCP report for now. 0, or -1 for a null argument or a full table.
int rtpAddDest(RtpSession* session, const CxSockAddr* address);

// Sends packet to every destination: the bytes of the last send (0 without destinations), or -1.
int rtpWrite(RtpSession* session, RtpPacket* packet);
// Receives one datagram into packet (waiting for it) and checks it: its length, or -1 with lastError.
int rtpRead(RtpSession* session, RtpPacket* packet);
// As rtpRead, but -1 with RTP_ERR_SOCKET at once when no datagram is waiting.
int rtpReadNoWait(RtpSession* session, RtpPacket* packet);

// The library's millisecond tick (steady clock), wrapping at 2^32.
uint32_t rtpTickMs();
