// Encryption and Response-Key: the scheme before the first space; the text after it and every
// further value element are parameters (Response-Key: each needs "=").
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_key.h"
#include "message/sip_param_list.h"

#include <cstdlib>
#include <cstring>

namespace {
using sipText::View;

void freeKey(SipKeyHdr* k) {
    if (!k) return;
    std::free(k->scheme);
    sipParamFree(k->params);
    std::free(k);
}

// For an Encryption line "PGP version=2.6, encoding=ascii", the first element gives scheme "PGP"
// and parameter "version=2.6", and the next element adds "encoding=ascii". When the first element
// has no space, only later elements add parameters.
int parse(const SipHdrLine* line, int kind, void** value) {
    if (!line->first) return 0;
    // Response-Key needs '=' in every non-blank piece; one piece without it fails the whole line
    // and frees the record.
    bool needsEq = sipHdrLongKind(kind) == SIP_HDR_RESPONSE_KEY;
    View first = sipText::trim(line->first->text);
    size_t space = first.find(' ');
    auto* k = static_cast<SipKeyHdr*>(std::calloc(1, sizeof(SipKeyHdr)));
    if (!k) return 0;
    k->scheme = sipText::dup(first.substr(0, space));
    bool ok = k->scheme != nullptr;
    SipParamList params(&k->params, &k->paramCount);
    auto add = [&](View piece) {
        // Blank pieces, such as the one after a trailing comma, are skipped. After a failure
        // nothing more is added.
        if (!ok || sipText::trim(piece).empty()) return;
        ok = (!needsEq || piece.find('=') != sipText::npos) && params.addText(piece);
    };
    if (space != sipText::npos) add(first.substr(space + 1));
    for (const SipHdrValue* v = line->first->next; v; v = v->next)
        add(v->text);
    if (!ok) {
        freeKey(k);
        return 0;
    }
    *value = k;
    return 1;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    const auto* k = static_cast<const SipKeyHdr*>(value);
    SipHdrWriter out(buffer, size);
    // The space after the scheme is written even with no parameters. Each parameter prints as
    // name=value, and parameters are separated by commas.
    out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name).put(k->scheme).put(' ');
    for (const SipParam* p = k->params; p; p = p->next) {
        if (p != k->params) out.put(',');
        out.put(p->name).put('=').put(p->value);
    }
    out.end();
    return out.finish(length);
}

// Copies the scheme and the parameter list. A field present in the source that fails to copy frees
// the partial copy and returns null.
void* dup(const void* value) {
    const auto* from = static_cast<const SipKeyHdr*>(value);
    auto* k = static_cast<SipKeyHdr*>(std::calloc(1, sizeof(SipKeyHdr)));
    if (!k) return nullptr;
    k->scheme = from->scheme ? strdup(from->scheme) : nullptr;
    k->paramCount = from->paramCount;
    k->params = sipParamDup(from->params);
    if ((from->scheme && !k->scheme) || (from->params && !k->params)) {
        freeKey(k);
        return nullptr;
    }
    return k;
}

void release(void* value) {
    freeKey(static_cast<SipKeyHdr*>(value));
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsKey = {parse, print, dup, release, chain};
