// Event: "package.sub.sub;param=value"; of several values on one line the last one counts.
#include "message/sip_chain.h"
#include "message/sip_event.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"
#include "message/sip_token_list.h"

#include <cstdlib>

namespace {
using sipText::View;

// Frees every entry reached through the next links. parseEvent and dupEvent also pass it a single
// partly built entry whose unset fields are still null from calloc.
void freeEvents(SipEvent* e) {
    while (e) {
        SipEvent* next = e->next;
        std::free(e->package);
        sipTokenFree(e->subPackages);
        sipParamFree(e->params);
        std::free(e);
        e = next;
    }
}

// For "presence.winfo.x;id=7" the name is the text before the first ';'. The package is the name's
// part before the first '.', "presence", and "winfo" and "x" become sub-package tokens. "id=7"
// goes to the parameters, so dots inside parameters are never split.
SipEvent* parseEvent(View element) {
    element = sipText::trim(element);
    size_t semi = element.find(';');
    View name = element.substr(0, semi);
    auto* e = static_cast<SipEvent*>(std::calloc(1, sizeof(SipEvent)));
    if (!e) return nullptr;
    size_t dot = name.find('.');
    e->package = sipText::dup(name.substr(0, dot));
    bool ok = e->package != nullptr;
    if (ok && dot != sipText::npos) {
        SipTokenList subs(&e->subPackages, nullptr);
        // Once one add fails, ok stays false and the remaining pieces are not added.
        sipText::split(name.substr(dot + 1), '.', [&](View piece) { ok = ok && subs.add(piece); });
    }
    if (ok && semi != sipText::npos)
        ok = SipParamList(&e->params, &e->paramCount).addPieces(element.substr(semi + 1));
    if (!ok) {
        freeEvents(e);
        return nullptr;
    }
    return e;
}

// Only the last value element is parsed; earlier elements on the same line are dropped.
int parse(const SipHdrLine* line, int, void** value) {
    *value = line->last ? parseEvent(line->last->text) : nullptr;
    return *value ? 1 : 0;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    // Each chained entry prints as its own Event line.
    for (const SipEvent* e = static_cast<const SipEvent*>(value); e; e = e->next) {
        out.begin("Event").put(e->package);
        for (const SipToken* t = e->subPackages; t; t = t->next)
            out.put('.').put(t->text);
        sipParamPut(out, e->params, ';', SIP_PARAM_EQ_VALUED);
        out.end();
    }
    return out.finish(length);
}

SipEvent* dupEvent(const SipEvent* from) {
    auto* e = static_cast<SipEvent*>(std::calloc(1, sizeof(SipEvent)));
    if (!e) return nullptr;
    // A missing package is copied as an empty string, so every copy has a package to print.
    e->package = sipText::dup(from->package ? from->package : "");
    e->subPackages = sipTokenDup(from->subPackages);
    e->paramCount = from->paramCount;
    e->params = sipParamDup(from->params);
    if (!e->package || (from->subPackages && !e->subPackages) || (from->params && !e->params)) {
        freeEvents(e);
        return nullptr;
    }
    return e;
}

void* dup(const void* value) {
    return sipEntryChainDup(static_cast<const SipEvent*>(value), dupEvent, freeEvents);
}

void release(void* value) {
    freeEvents(static_cast<SipEvent*>(value));
}

// Event is a CHAIN kind in the kind table; this links the record from a later Event line onto the
// earlier one.
void chain(void* to, void* from) {
    sipEntryChainLink(static_cast<SipEvent*>(to), static_cast<SipEvent*>(from));
}
} // namespace

const SipHdrOps kSipHdrOpsEvent = {parse, print, dup, release, chain};
