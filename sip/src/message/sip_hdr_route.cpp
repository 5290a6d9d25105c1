// Route and Record-Route: every value element is one name-addr.
#include "message/sip_chain.h"
#include "message/sip_hdr_dispatch.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_req.h"
#include "message/sip_route.h"

#include <cstdlib>
#include <cstring>

namespace {
// Each value element must be a name-addr, and one that is not drops the whole list. A line with no
// elements gives an empty list.
SipRouteList* parseRoutes(const SipHdrValue* v) {
    auto* list = static_cast<SipRouteList*>(std::calloc(1, sizeof(SipRouteList)));
    if (!list) return nullptr;
    for (; v; v = v->next) {
        SipNameAddr* a = sipNameAddrParse(v->text);
        if (!a) {
            sipRouteListFree(list);
            return nullptr;
        }
        sipChainAppend(list, a);
    }
    return list;
}

bool appendCopies(SipRouteList* to, const SipRouteList* from) {
    return sipChainAppendCopies(to, from, sipNameAddrDup);
}

int parse(const SipHdrLine* line, int, void** value) {
    *value = parseRoutes(line->first);
    return *value ? 1 : 0;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    int longKind = sipHdrLongKind(kind);
    // Record-Route addresses print under a limit of their own.
    int limit = longKind == SIP_HDR_RECORD_ROUTE ? SIP_RECORD_ROUTE_ADDR_PRINT_MAX : SIP_ADDR_PRINT_MAX;
    SipHdrWriter out(buffer, size);
    if (!static_cast<const SipRouteList*>(value)->first) return out.finish(length); // no address, no line
    out.begin(sipHdrKindInfo(longKind)->name);
    for (const SipNameAddr* a = static_cast<const SipRouteList*>(value)->first; a; a = a->next) {
        if (a != static_cast<const SipRouteList*>(value)->first) out.put(',');
        sipNameAddrPut(out, a, limit);
    }
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    return sipRouteListDup(static_cast<const SipRouteList*>(value));
}

void release(void* value) {
    sipRouteListFree(static_cast<SipRouteList*>(value));
}

void chain(void* to, void* from) {
    // false splices the addresses of from behind those of to; the list from is freed afterwards,
    // as chain takes it over.
    sipChainSplice(static_cast<SipRouteList*>(to), static_cast<SipRouteList*>(from), false);
    sipRouteListFree(static_cast<SipRouteList*>(from));
}
} // namespace

const SipHdrOps kSipHdrOpsRoute = {parse, print, dup, release, chain};

SipRouteList* sipRouteListDup(const SipRouteList* list) {
    if (!list) return nullptr;
    auto* copy = static_cast<SipRouteList*>(std::calloc(1, sizeof(SipRouteList)));
    // A null list gives null; when an address copy fails, the partial copy is freed.
    if (copy && !appendCopies(copy, list)) {
        sipRouteListFree(copy);
        return nullptr;
    }
    return copy;
}

void sipRouteListFree(SipRouteList* list) {
    if (!list) return;
    sipNameAddrFree(list->first);
    std::free(list);
}

int sipReqAddRouteHdr(SipReq* req, int position, const char* text) {
    // position 0 puts the new addresses before the existing ones and 1 puts them behind; any other
    // value, a null request or null text gives -1.
    if (!req || !text || (position != 0 && position != 1)) return -1;
    SipHdrLine* line = sipHdrLineNew();
    if (!line) return -1;
    void* parsed = nullptr;
    // The text must be one whole header line whose name gives the Route kind; anything else, or a
    // value that does not parse, leaves parsed null and returns -1.
    if (sipHdrLineParseText(text, static_cast<int>(std::strlen(text)), line) == 1 &&
        sipHdrTypeOfText(line->name, static_cast<int>(std::strlen(line->name))) == SIP_HDR_ROUTE)
        RFC822ToSipHeader(line, SIP_HDR_ROUTE, &parsed);
    sipHdrLineFree(line);
    auto* routes = static_cast<SipRouteList*>(parsed);
    if (!routes) return -1;
    auto*& slot = reinterpret_cast<SipRouteList*&>(req->hdrs.slot[SIP_HDR_ROUTE]);
    // A request that already has Route addresses takes the new ones into its list and frees the
    // new holder; otherwise the new list becomes the slot.
    if (slot) {
        sipChainSplice(slot, routes, position == 0);
        sipRouteListFree(routes);
    } else {
        slot = routes;
    }
    // modified is set only once the Route slot has changed.
    req->modified = 1;
    return 0;
}

// Removes the topmost Route address; -1 when the request is null or has no Route address.
int sipReqDelRouteHdrTop(SipReq* req) {
    auto* routes = req ? static_cast<SipRouteList*>(req->hdrs.slot[SIP_HDR_ROUTE]) : nullptr;
    if (!routes || !routes->first) return -1;
    sipNameAddrFree(sipChainTakeFirst(routes));
    if (!routes->first) { // the last one: the request has no Route any more
        sipRouteListFree(routes);
        req->hdrs.slot[SIP_HDR_ROUTE] = nullptr;
    }
    req->modified = 1;
    return 0;
}
