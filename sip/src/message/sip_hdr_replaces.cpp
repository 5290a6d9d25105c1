// Replaces: a call identifier and ";"-separated parameters; of several values the last one counts.
#include "message/sip_chain.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"
#include "message/sip_transfer.h"

#include <cstdlib>

namespace {
using sipText::View;

void freeReplaces(SipReplaces* r) {
    while (r) {
        SipReplaces* next = r->next;
        std::free(r->callId);
        sipParamFree(r->params);
        std::free(r);
        r = next;
    }
}

// Only the last value element counts. The call identifier is the text before the first ";", or the
// whole element when there is none, and the rest becomes parameters. Example:
// "abc;to-tag=1;from-tag=2" gives callId "abc" and the pieces "to-tag=1;from-tag=2".
int parse(const SipHdrLine* line, int, void** value) {
    if (!line->last) return 0;
    View element = sipText::trim(line->last->text);
    size_t semi = element.find(';');
    auto* r = static_cast<SipReplaces*>(std::calloc(1, sizeof(SipReplaces)));
    if (!r) return 0;
    r->callId = sipText::dup(element.substr(0, semi));
    // ok carries any failure forward, so a single freeReplaces call covers both the identifier
    // copy and the parameters.
    bool ok = r->callId != nullptr;
    if (ok && semi != sipText::npos)
        ok = SipParamList(&r->params, &r->paramCount).addPieces(element.substr(semi + 1));
    if (!ok) {
        freeReplaces(r);
        return 0;
    }
    *value = r;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    // A chained value prints one Replaces line per entry; a parameter gets "=" only when it
    // carries a value.
    for (const SipReplaces* r = static_cast<const SipReplaces*>(value); r; r = r->next) {
        out.begin("Replaces").put(r->callId);
        sipParamPut(out, r->params, ';', SIP_PARAM_EQ_VALUED);
        out.end();
    }
    return out.finish(length);
}

SipReplaces* dupOne(const SipReplaces* from) {
    auto* r = static_cast<SipReplaces*>(std::calloc(1, sizeof(SipReplaces)));
    if (!r) return nullptr;
    // A missing call identifier is copied as empty text, so a successful copy always holds one.
    r->callId = sipText::dup(from->callId ? from->callId : "");
    r->paramCount = from->paramCount;
    r->params = sipParamDup(from->params);
    if (!r->callId || (from->params && !r->params)) {
        freeReplaces(r);
        return nullptr;
    }
    return r;
}

void* dup(const void* value) {
    return sipEntryChainDup(static_cast<const SipReplaces*>(value), dupOne, freeReplaces);
}

void release(void* value) {
    freeReplaces(static_cast<SipReplaces*>(value));
}

void chain(void* to, void* from) {
    // The entries of from go behind those of to.
    sipEntryChainLink(static_cast<SipReplaces*>(to), static_cast<SipReplaces*>(from));
}
} // namespace

const SipHdrOps kSipHdrOpsReplaces = {parse, print, dup, release, chain};
