/*
 * Keeps a copy of the local address text, the port and the unowned UDP endpoint in globals that
 * the library's start sets, its end clears and every send reads.
 */
#include "transaction/sip_tx_local.h"

#include <string>

namespace {
std::string g_addr;
uint16_t g_port = 0;
SipUDP* g_endpoint = nullptr;
} // namespace

void sipTxSetLocal(const char* addr, uint16_t port, SipUDP* endpoint) {
    g_addr = addr ? addr : "";
    g_port = port;
    g_endpoint = endpoint;
}

void sipTxClearLocal() {
    sipTxSetLocal(nullptr, 0, nullptr);
}

const char* sipTxGetLocalAddr() {
    return g_addr.c_str();
}

uint16_t sipTxGetLocalPort() {
    return g_port;
}

SipUDP* sipTxGetUDP() {
    return g_endpoint;
}
