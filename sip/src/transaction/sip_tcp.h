// TCP connections: outgoing ones made here, accepted ones made by the listener's accept handler; each
// is read one whole message at a time by the TCP reader.
#pragma once

#include "cx/cx_sock.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_transport.h"

#include <cstdint>

struct SipTCP {
    CxSock* sock;         // CX_SOCK_CLIENT (outgoing) or CX_SOCK_ACCEPTED
    SipTransportReg* reg; // registration record while registered with the dispatcher, else null
};

// An outgoing connection object with an unconnected client socket; null on failure.
SipTCP* sipTCPNew();
// Connects (blocking) to host and port: -1 when host is null, port is 0, the address cannot be
// resolved or the connect fails. On success the connection is registered with the dispatcher for
// reading (origin 0) when the library has a TCP callback; 0.
int sipTCPConnect(SipTCP* conn, const char* host, uint16_t port);
// Sends text: 0 for null text, else its length or -1.
int sipTCPSendTxt(SipTCP* conn, const char* text);
// Prints the message and sends the whole text: its length or -1; 0 when there is no socket.
int sipTCPSendReq(SipTCP* conn, SipReq* request);
int sipTCPSendRsp(SipTCP* conn, SipRsp* response);
// The peer's dotted address (lent) and port; null / 0 when unknown.
const char* sipTCPGetRaddr(SipTCP* conn);
uint16_t sipTCPGetRport(SipTCP* conn);
// Unregisters, frees the registration record, closes the socket and frees the connection. Null is
// accepted.
void sipTCPFree(SipTCP* conn);
void sipTCPServerFree(SipTCP* conn);

// Makes a connection object for a socket accepted by the listener and registers it for reading
// (origin 1). Null when it cannot be registered (the socket is then freed).
SipTCP* sipTCPNewAccepted(CxSock* sock);
// The dispatcher callback of a connection: reads one whole message (sip_tcp_reader.cpp).
int sipTCPReader(CxSock* sock, int events, int reserved, void* userData);
// Frees every connection still open (used when the library stops).
void sipTCPFreeAll();
