// The RTP slot interface used by the media side: a fixed number of slots, each holding at most one
// RTP session with its own lock, packetisation settings and timestamp clock, and one read thread that
// waits on every open slot's socket and hands each received payload to a callback.
//
// Functions taking a slot return -1 for a slot outside 0 .. count-1 (kivRTPNextTimestamp returns 0).
// kivRTPInit and kivRTPEnd must not overlap other calls; the others are safe from any thread.
#pragma once

#include "cx/cx_thread.h"
#include "rtp/rtp_packet.h"

#include <cstdint>

constexpr int KIV_DEFAULT_PAYLOAD_SIZE = 160; // bytes
constexpr int KIV_DEFAULT_INTERVAL_MS = 20;
constexpr int KIV_DEFAULT_PAYLOAD_TYPE = 8;
constexpr int KIV_MAX_WAIT_SLOTS = 64; // sockets the read thread waits on at once

// Called on the read thread with the slot and the payload of one received packet (valid during the
// call only). The callback must not call kivRTPSetReadCB or kivRTPEnd.
using KivReadCB = void (*)(int slot, const uint8_t* payload, int length);

// Makes count slots with the defaults. 0, or -1 when already initialised, count < 1 or the socket
// layer fails.
int kivRTPInit(int count);
// Stops the read thread, closes every open slot and frees the table.
void kivRTPEnd();

// Stores the settings and restarts the slot's timestamp clock; opens a session on the first free port
// pair from 9000 when the slot has none (CNAME "RTP_<host>_<slot>"). 0 when a session was opened, 1
// when one was already open (only the settings changed), -1 on failure.
int kivRTPOpen(int slot, int payloadSize, int intervalMs, int payloadType);
// Closes the slot's session; a read in progress on the slot finishes first. 0, or -1 when the slot
// holds no session.
int kivRTPClose(int slot);
// The slot's local RTP port, 0 when the slot is closed.
int kivRTPGetPort(int slot);
// Adds a destination: host as a dotted IPv4 address or a name to resolve. 0, or -1 without host or
// session, or when the name does not resolve.
int kivRTPAddDest(int slot, const char* host, int port);
// Sends length bytes of data as one packet to every destination. Without header values the packet
// carries timestamp 8 x kivRTPNextTimestamp(slot), the slot's payload type, marker 0, and the
// session's next sequence number and SSRC. The smaller of length and the bytes sent (0 without
// destinations), or -1.
int kivRTPWrite(int slot, const RtpHeader* header, const void* data, int length);
// The slot's clock in milliseconds: the tick count at the first call after an open, then that value
// advanced by the slot's interval at each call.
int kivRTPNextTimestamp(int slot);

// Stores the callback and (re)starts the read thread. The thread (owned by the interface), or null
// before kivRTPInit, when called from the read thread or when the thread cannot start.
CxThread* kivRTPSetReadCB(KivReadCB callback);
