// A transaction record made by hand, as the transaction library makes one, for the sending tests.
#pragma once

#include "transaction/sip_tx.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace transport_test {

// The destructor releases the TCP connection and frees the request, the latest response, the txid
// and the proxy URL. This is why copying is deleted.
struct TxHolder {
    SipTx tx{};
    UserProfile profile{};

    explicit TxHolder(SipReq* request = nullptr, const char* txid = nullptr) {
        tx.originalReq = request;
        // The txid is duplicated, so the caller's string stays its own.
        tx.txid = txid ? strdup(txid) : nullptr;
    }
    ~TxHolder() {
        if (tx.conn) tcpConnRelease(tx.conn);
        if (tx.originalReq) sipReqFree(tx.originalReq);
        if (tx.latestRsp) sipRspFree(tx.latestRsp);
        std::free(tx.txid);
        std::free(profile.proxyUrl);
    }
    TxHolder(const TxHolder&) = delete;
    TxHolder& operator=(const TxHolder&) = delete;

    // Replaces any earlier proxy URL and points tx.profile at this holder's profile.
    void useProxy(const char* url, uint16_t on = 1) {
        std::free(profile.proxyUrl);
        profile.proxyUrl = url ? strdup(url) : nullptr;
        profile.useProxy = on;
        tx.profile = &profile;
    }
};

} // namespace transport_test
