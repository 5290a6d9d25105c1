// The transport library: the process's event dispatcher, the TCP listener, the two callbacks that
// receive parsed messages, and the trace log and timer queue set up from SipTransportCfg.
//
// Readers, the accept handler and the callbacks run on the dispatcher thread; sends run on the
// caller's thread. Nothing here takes the stack lock: the caller serialises (see sipEvtSetLock).
#pragma once

#include "cx/cx_event.h"
#include "cx/cx_mutex.h"
#include "transaction/sip_transport_cfg.h"

struct SipTCP;
struct SipUDP;

enum SipTCPEvt {
    SIP_TCP_ACCEPTED = 1,      // a connection was accepted on the listener
    SIP_TCP_SERVER_CLOSED = 2, // an accepted connection failed or was closed
    SIP_TCP_CLIENT_CLOSED = 4, // an outgoing connection failed or was closed
    SIP_TCP_MESSAGE = 8,       // a whole message arrived
};

enum SipUDPEvt {
    SIP_UDP_MESSAGE = 1,
};

// Library flags: only the TCP listener bit is acted on (the transaction layer passes 7).
constexpr int SIP_LIB_TCP_LISTENER = 4;

// SIP port used by the TCP listener when the configured port is 0.
constexpr int SIP_DEFAULT_PORT = 5060;

// The callbacks get the connection or endpoint, the event, the message kind (SipMsgKind) and a new
// SipReq or SipRsp (by kind) that the callee owns from then on, or null.
using SipTCPCallback = void (*)(SipTCP* conn, int event, int msgKind, void* msg);
using SipUDPCallback = void (*)(SipUDP* endpoint, int event, int msgKind, void* msg);

// The registration record given to the dispatcher as userData: {null, endpoint, 0} for the UDP
// endpoint, {connection, null, origin} for a TCP connection (origin 0 outgoing, 1 accepted).
struct SipTransportReg {
    SipTCP* tcp;
    SipUDP* udp;
    int origin;
};

// Starts the transport: -1 when either callback is null (nothing is created) or the library is
// already running; else 0. A listener that cannot be made is logged and the library runs without it.
int sipLibInit(int flags, SipTCPCallback tcpCallback, SipUDPCallback udpCallback, SipTransportCfg cfg);
// Stops the transport: the listener, every TCP connection still open (pointers to them are invalid
// afterwards), the connection table, the dispatcher, the socket layer, the timer queue and the log. 0.
int sipLibClean();
// One pass of the dispatcher: waits up to timeoutMs, runs the ready readers and the expired timers.
// The number of ready sockets, 0 after a time-out or wake-up, -1 without a library or on failure.
int sipEvtDispatch(int timeoutMs);
// The lock every reader, callback and timer runs under (the stack lock), or null. 0, or -1 without
// a library.
int sipEvtSetLock(CxMutex* lock);
// Ends the dispatcher's current wait from any thread. 0, or -1 without a library.
int sipEvtWake();

// The library's dispatcher (null when not running) and callbacks, for the UDP and TCP objects.
CxEvent* sipLibGetEvent();
SipTCPCallback sipLibGetTCPCallback();
SipUDPCallback sipLibGetUDPCallback();
// The listening socket, or null.
CxSock* sipLibGetListener();
// Takes sock out of the dispatcher and ends a wait in progress on another thread, which still holds
// the socket open until it returns. 0, or -1 when sock was not registered or there is no library.
int sipLibUnregister(CxSock* sock);
