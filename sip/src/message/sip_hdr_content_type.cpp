// Content-Type: exactly one value, "type/subtype" and ";"-separated parameters.
#include "message/sip_content_type.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"

#include <cstdlib>
#include <cstring>

namespace {
using sipText::View;

// Accepts null and a partly built record. parse and dup get the record from calloc, so on their
// failure paths any field not yet set is still null here.
void freeType(SipContentType* t) {
    if (!t) return;
    std::free(t->type);
    std::free(t->subtype);
    sipParamFree(t->params);
    std::free(t);
}

// Needs exactly one value element containing a '/'. For " text/plain ; charset=utf-8" the type is
// "text", the subtype is the trimmed text before ';' ("plain"), and " charset=utf-8" goes to the
// parameter list. With no '/' it returns 0 before allocating anything.
int parse(const SipHdrLine* line, int, void** value) {
    if (line->valueCount != 1) return 0;
    View text = sipText::trim(line->first->text);
    size_t slash = text.find('/');
    if (slash == sipText::npos) return 0;
    View rest = sipText::trim(text.substr(slash + 1));
    size_t semi = rest.find(';');
    auto* t = static_cast<SipContentType*>(std::calloc(1, sizeof(SipContentType)));
    if (!t) return 0;
    t->type = sipText::dup(sipText::trim(text.substr(0, slash)));
    t->subtype = sipText::dup(sipText::trim(rest.substr(0, semi)));
    bool ok = t->type && t->subtype;
    if (ok && semi != sipText::npos)
        ok = SipParamList(&t->params, &t->paramCount).addPieces(rest.substr(semi + 1));
    if (!ok) {
        freeType(t);
        return 0;
    }
    *value = t;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    const auto* t = static_cast<const SipContentType*>(value);
    SipHdrWriter out(buffer, size);
    out.begin("Content-Type").put(t->type).put('/').put(t->subtype);
    sipParamPut(out, t->params, ';', SIP_PARAM_EQ_ALWAYS);
    out.end();
    return out.finish(length);
}

// Copies each owned string and the parameter list. If a field present in the source fails to copy,
// the partial copy is freed and null is returned, so the caller never holds a half copy.
void* dup(const void* value) {
    const auto* from = static_cast<const SipContentType*>(value);
    auto* t = static_cast<SipContentType*>(std::calloc(1, sizeof(SipContentType)));
    if (!t) return nullptr;
    t->type = from->type ? strdup(from->type) : nullptr;
    t->subtype = from->subtype ? strdup(from->subtype) : nullptr;
    t->paramCount = from->paramCount;
    t->params = sipParamDup(from->params);
    if ((from->type && !t->type) || (from->subtype && !t->subtype) || (from->params && !t->params)) {
        freeType(t);
        return nullptr;
    }
    return t;
}

void release(void* value) {
    freeType(static_cast<SipContentType*>(value));
}

// Nothing to link: the kind table gives Content-Type REPLACE, not CHAIN.
void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsContentType = {parse, print, dup, release, chain};
