// What happens to a message just before it goes on the wire: the next hop of a request, strict-route
// rewriting, this host's Via on top, and where a response goes by its top Via. Requests and
// responses are sent on the thread that drives the transaction.
#pragma once

#include "message/sip_req.h"
#include "transaction/sip_tx.h"

// Sends a request of transaction tx to its next hop: the outbound proxy of tx's profile when it is
// in use, else the first Route URL when it is a loose router (not consulted when routeHint is given),
// else the Request-URI (which names the strict router after PrepareRoute). The top Via is replaced by this
// host's Via for the transport in use. 0 (over TCP the bytes sent) or -1: no usable next hop, a transport
// other than UDP or TCP, no TCP connection, or a failed send.
int SendRequestEx(SipReq* request, SipReq* routeHint, SipTx* tx);
// Strict routing: when the first Route URL has no "lr" parameter, the Request-URI goes to the bottom
// of the Route header, the first Route URL becomes the Request-URI and leaves the Route header; the
// result is then -1. 0 with *out set to null when there is no Route or it is loose. -1 for a null
// argument, a request without request line, or a first Route whose URL is missing or unparsable.
int PrepareRoute(SipReq* request, SipReq** out);
// Adds this host's Via above all others: "SIP/2.0/<transport> <local address>:<local port>" with
// ";branch=" and tx's id when it has one. 1, or 0 for a null request.
int FillVia(SipReq* request, SipTx* tx);
// Sends tx's latest response where its top Via points: maddr, else received, else the sent-by host;
// the sent-by port or 5060. Over TCP through tx's connection entry (taken when it has none). The bytes
// sent, or -1.
int SendResponseEx(SipTx* tx);
