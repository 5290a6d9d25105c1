// The stack's own address, port and UDP endpoint, set once when the transaction library starts and
// read by every send.
#pragma once

#include "transaction/sip_udp.h"

#include <cstdint>

// Keeps a copy of addr (null: empty), the port and the endpoint (not owned). Called before any send.
void sipTxSetLocal(const char* addr, uint16_t port, SipUDP* endpoint);
// Forgets all three (the library's end).
void sipTxClearLocal();
// The local address text ("" before sipTxSetLocal), the local port and the stack's endpoint.
const char* sipTxGetLocalAddr();
uint16_t sipTxGetLocalPort();
SipUDP* sipTxGetUDP();
