// The UDP endpoint: one bound datagram socket, its reader and its senders.
#pragma once

#include "cx/cx_sock.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_transport.h"

#include <cstdint>

// Largest datagram the reader delivers; a longer one is dropped and logged.
constexpr int SIP_UDP_MAX_DATAGRAM = 19999;

struct SipUDP {
    CxSock* sock;         // CX_SOCK_UDP bound to the endpoint's address
    SipTransportReg* reg; // registration record while registered with the dispatcher, else null
};

// An endpoint bound to host (null or empty: every address) and port (0: a port of the system's
// choice); null when the address or the socket cannot be made. Registered with the dispatcher for
// reading when the library has a UDP callback.
SipUDP* sipUDPNew(const char* host, uint16_t port);
// One datagram holding text: 0 when text is null, there is no socket or the address cannot be
// resolved; else the bytes sent or -1.
int sipUDPSendTxt(SipUDP* endpoint, const char* text, const char* host, uint16_t port);
// -1 when the address cannot be resolved; else prints the message and sends it as one datagram: the
// bytes sent or -1.
int sipUDPSendReq(SipUDP* endpoint, SipReq* request, const char* host, uint16_t port);
int sipUDPSendRsp(SipUDP* endpoint, SipRsp* response, const char* host, uint16_t port);
// The sender of the last datagram read (lent dotted text; null / 0 before the first).
const char* sipUDPGetRaddr(SipUDP* endpoint);
uint16_t sipUDPGetRport(SipUDP* endpoint);
// The port the endpoint is bound to, or 0.
uint16_t sipUDPGetLport(SipUDP* endpoint);
// Unregisters, frees the registration record, the socket and the endpoint. Null is accepted.
void sipUDPFree(SipUDP* endpoint);
