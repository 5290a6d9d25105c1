// The transport callbacks: every received message finds its transaction (or opens a server one) and
// is fed to its machine. They run on the dispatcher thread under the stack lock.
#include "cx/cx_log.h"
#include "message/sip_msg_text.h"
#include "transaction/sip_tcp.h"
#include "transaction/sip_tx_lock.h"
#include "transaction/sip_tx_sm.h"

#include <arpa/inet.h>

namespace {
TcpConn* incomingEntry(SipTCP* connection) {
    const char* addr = sipTCPGetRaddr(connection);
    in_addr a{};
    if (!addr || inet_pton(AF_INET, addr, &a) != 1) a.s_addr = INADDR_NONE;
    return tcpConnGetIncoming(connection, a.s_addr, sipTCPGetRport(connection));
}

// A request that matched nothing opens a server transaction: INVITE, ACK or any other.
SipTx* newServerTx(const char* name, SipReq* req, SipTCP* connection, bool isAck) {
    cxLogPrintf(1, "*** [%s] Create a new transaction ***\n", name);
    TcpConn* entry = connection ? incomingEntry(connection) : nullptr;
    SipTx* tx = sipTxServerNew(req, entry, connection ? SIP_TRANSPORT_TCP : SIP_TRANSPORT_UDP);
    if (!tx) {
        tcpConnRelease(entry);
        sipReqFree(req);
        return nullptr;
    }
    if (isAck)
        cxLogPrintf(1, "*** [%s] ACK for 200 OK\n", name);
    else
        sipTxEnterLookup(tx);
    return tx;
}

// A stray ACK has no machine: reported, then over (its user frees it on TX_DESTROY).
void strayAck(SipTx* tx) {
    if (!sipTxReport(tx, TX_ACK_RECEIVED)) return;
    tx->state = TX_STATE_TERMINATED;
    if (!sipTxReport(tx, TX_DESTROY)) return;
    sipTxFreeIfPending(tx);
}

// A request for an existing server transaction arrived on this connection (null: over UDP).
void followConnection(SipTx* tx, SipTCP* connection) {
    if (!connection) {
        tcpConnRelease(tx->conn);
        tx->conn = nullptr;
        tx->transport = SIP_TRANSPORT_UDP;
        return;
    }
    tx->transport = SIP_TRANSPORT_TCP;
    if (!tx->conn || tx->conn->conn != connection) {
        tcpConnRelease(tx->conn);
        tx->conn = incomingEntry(connection);
    }
}

void onResponse(const char* name, SipRsp* rsp) {
    cxLogPrintf(2, "*** [%s] Receiving incoming response ***\r\n\n%s", name, sipRspPrint(rsp));
    cxLogPrintf(2, "*** [%s] End of Message ***\n\n", name);
    SipTx* tx = sipTxFindRsp(rsp);
    if (!tx) {
        cxLogPrintf(1, "*** [%s] Response can't find matching transaction ***\n", name);
        sipRspFree(rsp);
        return;
    }
    if (tx->type == TX_CLIENT_INVITE || tx->type == TX_CLIENT_NON_INVITE)
        sipTxRunMachine(tx, TX_RSP_RECEIVED, rsp);
    else
        sipRspFree(rsp);
}

void onRequest(const char* name, SipReq* req, SipTCP* connection) {
    cxLogPrintf(2, "*** [%s] Receiving incoming request ***\r\n\n%s", name, sipReqPrint(req));
    cxLogPrintf(2, "*** [%s] End of Message ***\n\n", name);
    SipReqLine* line = sipReqGetReqLine(req);
    bool isAck = line && line->method == ACK;
    SipTx* tx = sipTxFindReq(req);
    if (tx) {
        if (connection)
            cxLogPrintf(1, "*** [%s] Found an existing transaction ***\n", name);
        else
            cxLogPrintf(1, "*** [%s] Found a existing transaction ***\n", name);
        followConnection(tx, connection);
    } else {
        tx = newServerTx(name, req, connection, isAck);
        if (!tx) return;
    }
    switch (tx->type) {
    case TX_SERVER_INVITE:
        sipTxRunMachine(tx, isAck ? TX_ACK_RECEIVED : TX_REQ_RECEIVED, req);
        break;
    case TX_SERVER_NON_INVITE:
        sipTxRunMachine(tx, TX_REQ_RECEIVED, req);
        break;
    case TX_SERVER_ACK:
        strayAck(tx);
        break;
    default:
        sipReqFree(req);
        break;
    }
}

void onMessage(const char* name, int kind, void* message, SipTCP* connection) {
    if (kind != SIP_MSG_REQUEST && kind != SIP_MSG_RESPONSE) {
        cxLogPrintf(1, "*** [%s] unKnown UDP Command \n", name);
        return;
    }
    if (!message) return;
    // A transaction terminated by this message whose free was asked for is destroyed on the way out
    // of its machine (over either transport).
    if (kind == SIP_MSG_RESPONSE)
        onResponse(name, static_cast<SipRsp*>(message));
    else
        onRequest(name, static_cast<SipReq*>(message), connection);
}
} // namespace

void UDPEventHandle(SipUDP*, int event, int kind, void* message) {
    SipTxLockGuard guard;
    cxLogPrintf(1, "*** [UDPEventHandle] Entering\n");
    if (event == SIP_UDP_MESSAGE) onMessage("UDPEventHandle", kind, message, nullptr);
    cxLogPrintf(1, "*** [UDPEventHandle] Leaving\n");
}

void TCPEventHandle(SipTCP* connection, int event, int kind, void* message) {
    SipTxLockGuard guard;
    cxLogPrintf(1, "*** [TCPEventHandle] Entering\n");
    if (event == SIP_TCP_MESSAGE) {
        onMessage("TCPEventHandle", kind, message, connection);
    } else if (event == SIP_TCP_SERVER_CLOSED || event == SIP_TCP_CLIENT_CLOSED) {
        if (tcpConnClosed(connection) == 0) sipTCPFree(connection);
    }
    cxLogPrintf(1, "*** [TCPEventHandle] Leaving\n");
}
