// Accept: media ranges "type/subtype" with ";"-separated parameters, each of which needs "=".
#include "message/sip_capability.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"

#include <cstdlib>
#include <cstring>

namespace {
using sipText::View;

void freeRanges(SipMediaRange* r) {
    while (r) {
        SipMediaRange* next = r->next;
        std::free(r->type);
        std::free(r->subtype);
        sipParamFree(r->params);
        std::free(r);
        r = next;
    }
}

void freeAccept(SipAccept* a) {
    if (!a) return;
    freeRanges(a->first);
    std::free(a);
}

// Both parts are copied; if the record or either copy fails, whatever was made is released and
// null is returned.
SipMediaRange* newRange(View type, View subtype) {
    auto* r = static_cast<SipMediaRange*>(std::calloc(1, sizeof(SipMediaRange)));
    if (!r) return nullptr;
    r->type = sipText::dup(type);
    r->subtype = sipText::dup(subtype);
    if (!r->type || !r->subtype) {
        freeRanges(r);
        return nullptr;
    }
    return r;
}

// Example: "text/html; level=1" gives type "text", subtype "html" and parameter level=1; an
// element with no "/" is refused.
SipMediaRange* parseRange(View element) {
    element = sipText::trim(element);
    size_t slash = element.find('/');
    if (slash == sipText::npos) return nullptr;
    View rest = element.substr(slash + 1);
    size_t semi = rest.find(';');
    SipMediaRange* r = newRange(sipText::trim(element.substr(0, slash)), sipText::trim(rest.substr(0, semi)));
    // With no ";" there are no parameters, so the range (or null when allocation failed) is
    // returned as it is.
    if (!r || semi == sipText::npos) return r;
    bool ok = true;
    SipParamList params(&r->params, &r->paramCount);
    sipText::splitUnquoted(rest.substr(semi + 1), ';', [&](View piece) {
        // Every parameter needs "=", so "text/html;level" is refused; once ok is false, the later
        // pieces are skipped.
        ok = ok && piece.find('=') != sipText::npos && params.addText(piece);
    });
    if (!ok) {
        freeRanges(r);
        return nullptr;
    }
    return r;
}

// Ranges are appended in element order through a tail pointer; one bad element frees everything
// built so far, and the header fails with nothing stored.
int parse(const SipHdrLine* line, int, void** value) {
    auto* a = static_cast<SipAccept*>(std::calloc(1, sizeof(SipAccept)));
    if (!a) return 0;
    SipMediaRange** tail = &a->first;
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        SipMediaRange* r = parseRange(v->text);
        if (!r) {
            freeAccept(a);
            return 0;
        }
        *tail = r;
        tail = &r->next;
        ++a->count;
    }
    *value = a;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    out.begin("Accept");
    const auto* a = static_cast<const SipAccept*>(value);
    for (const SipMediaRange* r = a->first; r; r = r->next) {
        if (r != a->first) out.put(',');
        out.put(r->type).put('/').put(r->subtype);
        // Parameters are written with "=" after every name.
        sipParamPut(out, r->params, ';', SIP_PARAM_EQ_ALWAYS);
    }
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipAccept*>(value);
    auto* a = static_cast<SipAccept*>(std::calloc(1, sizeof(SipAccept)));
    if (!a) return nullptr;
    SipMediaRange** tail = &a->first;
    for (const SipMediaRange* r = from->first; r; r = r->next) {
        // A null type or subtype is copied as an empty string.
        SipMediaRange* copy = newRange(r->type ? r->type : "", r->subtype ? r->subtype : "");
        // The copy is linked before its parameters are checked, so freeAccept also releases it
        // when sipParamDup fails.
        if (copy) {
            *tail = copy;
            tail = &copy->next;
            ++a->count;
            copy->paramCount = r->paramCount;
            copy->params = sipParamDup(r->params);
        }
        if (!copy || (r->params && !copy->params)) {
            freeAccept(a);
            return nullptr;
        }
    }
    return a;
}

void release(void* value) {
    freeAccept(static_cast<SipAccept*>(value));
}

// Chaining does nothing: the record of a further Accept line is not merged into this one.
void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsAccept = {parse, print, dup, release, chain};
