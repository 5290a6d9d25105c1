// Text kinds: Call-ID, Organization and Subject, each kept in the message as one owned text.
#include "adt/c_str.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"

#include <cstdlib>
#include <string>

namespace {
int parse(const SipHdrLine* line, int kind, void** value) {
    std::string text;
    switch (sipHdrLongKind(kind)) {
    case SIP_HDR_CALL_ID: // the first element, trimmed; text after a comma is ignored
        *value = cStrTrim(cStrDup(line->first ? line->first->text : ""));
        return *value ? 1 : 0;
    case SIP_HDR_ORGANIZATION: // every element as it stands, without separator
        for (const SipHdrValue* v = line->first; v; v = v->next)
            text += v->text;
        break;
    case SIP_HDR_SUBJECT: // every element as it stands, joined by commas
        for (const SipHdrValue* v = line->first; v; v = v->next) {
            if (v != line->first) text += ',';
            text += v->text;
        }
        break;
    default:
        return 0;
    }
    *value = cStrDup(text.c_str());
    return *value ? 1 : 0;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name).put(static_cast<const char*>(value)).end();
    return out.finish(length);
}

void* dup(const void* value) {
    return cStrDup(static_cast<const char*>(value));
}

void release(void* value) {
    std::free(value);
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsText = {parse, print, dup, release, chain};
