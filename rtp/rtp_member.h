// Looking up session members by address or SSRC, and the RTP/RTCP address pair of a member.
#pragma once

#include "rtp/rtp_session.h"

#include <netinet/in.h>

// Whether member address `entry` matches `address`: same family and either the same port and IPv4
// address, a port of 0 in `address` with the same IPv4 address, or an IPv4 address of 0 in `address`
// with the same port.
bool rtpAddrMatches(const sockaddr_in& entry, const sockaddr_in& address);
// Index of the first member matching address (as above), or -1.
int rtpMemberFindByAddr(const RtpSession* session, const sockaddr_in& address);
// Index of the source with this SSRC, or -1.
int rtpMemberFindBySsrc(const RtpSession* session, uint32_t ssrc);
// Sets the member's RTP address to `address` and its RTCP address to the same host, port plus one.
void rtpMemberSetAddr(RtpMember* member, const sockaddr_in& address);
