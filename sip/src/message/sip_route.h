// Route and Record-Route: a list of addresses printed on one line, joined by commas.
#pragma once

#include "message/sip_name_addr.h"

struct SipReq;

struct SipRouteList {
    int count;
    SipNameAddr* first; // chained through next
    SipNameAddr* last;  // the address appends go behind
};

SipRouteList* sipRouteListDup(const SipRouteList* list);
void sipRouteListFree(SipRouteList* list);

// Parses a complete Route header line and puts its addresses in front of the request's Route
// addresses (position 0) or behind them (position 1); without a Route yet they become its Route.
// 0, or -1 (nothing stored) when the name is not Route, the value does not parse or the position is
// neither 0 nor 1. Sets the modified flag.
int sipReqAddRouteHdr(SipReq* req, int position, const char* text);
// Removes and frees the first Route address (the last one leaves the request without Route). 0, or
// -1 when the request has none.
int sipReqDelRouteHdrTop(SipReq* req);
