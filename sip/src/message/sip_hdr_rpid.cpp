// Remote-Party-ID: a name-addr and ";"-separated parameters, like From.
#include "message/sip_addr_scan.h"
#include "message/sip_chain.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"
#include "message/sip_transfer.h"

#include <cstdlib>

namespace {
using sipText::View;

// Walks the chain through next and frees each entry with its address and parameters. Parse and
// dupRpid pass partly filled entries from calloc here, whose unset fields are null.
void freeRpids(SipRpid* r) {
    while (r) {
        SipRpid* next = r->next;
        sipNameAddrFree(r->addr);
        sipParamFree(r->params);
        std::free(r);
        r = next;
    }
}

// Reads only the first value element, so "<sip:a>, <sip:b>" gives one entry; the second element is
// ignored. Returns 1 with *value set, or 0 when a quote is left open, memory runs out, or the
// address or a parameter piece fails.
int parse(const SipHdrLine* line, int, void** value) {
    View element = sipText::trim(line->first ? line->first->text : "");
    if (!sipText::quotesClosed(element)) return 0;
    SipAddrParts parts = sipAddrSplit(element);
    auto* r = static_cast<SipRpid*>(std::calloc(1, sizeof(SipRpid)));
    if (!r) return 0;
    r->addr = sipNameAddrParse(parts.addr);
    // Anything already stored in addr or params is released by freeRpids; the rest is still zero
    // from calloc.
    if (!r->addr || !SipParamList(&r->params, &r->paramCount).addPieces(parts.params)) {
        freeRpids(r);
        return 0;
    }
    *value = r;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    // Entries are linked through next by chain, and each one gets its own Remote-Party-ID line.
    for (const SipRpid* r = static_cast<const SipRpid*>(value); r; r = r->next) {
        out.begin("Remote-Party-ID");
        sipNameAddrPut(out, r->addr);
        sipParamPut(out, r->params, ';', SIP_PARAM_EQ_VALUED);
        out.end();
    }
    return out.finish(length);
}

// Copies one entry but not its next link. dup hands this function and freeRpids to
// sipEntryChainDup to copy the whole chain.
SipRpid* dupRpid(const SipRpid* from) {
    auto* r = static_cast<SipRpid*>(std::calloc(1, sizeof(SipRpid)));
    if (!r) return nullptr;
    r->addr = sipNameAddrDup(from->addr);
    r->paramCount = from->paramCount;
    r->params = sipParamDup(from->params);
    // A null source field copies to null. Only a non-null source with a null copy counts as
    // running out of memory.
    if ((from->addr && !r->addr) || (from->params && !r->params)) {
        freeRpids(r);
        return nullptr;
    }
    return r;
}

void* dup(const void* value) {
    return sipEntryChainDup(static_cast<const SipRpid*>(value), dupRpid, freeRpids);
}

void release(void* value) {
    freeRpids(static_cast<SipRpid*>(value));
}

void chain(void* to, void* from) {
    sipEntryChainLink(static_cast<SipRpid*>(to), static_cast<SipRpid*>(from));
}
} // namespace

const SipHdrOps kSipHdrOpsRpid = {parse, print, dup, release, chain};
