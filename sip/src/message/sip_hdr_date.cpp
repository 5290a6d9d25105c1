// Date: a SIP date, cut at the comma after its weekday and joined again.
#include "message/sip_date_join.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_timing.h"

#include <cstdlib>

namespace {
// A value that is no SIP date fails, so it travels unchanged as a raw line instead of printing as a
// date made up from the parts that were found.
int parse(const SipHdrLine* line, int, void** value) {
    SipDateHdr parsed;
    if (sipDateJoinAndParse(line, &parsed.date) != 1) return 0;
    auto* hdr = static_cast<SipDateHdr*>(std::malloc(sizeof(SipDateHdr)));
    if (!hdr) return 0;
    *hdr = parsed;
    *value = hdr;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    out.begin("Date");
    sipDatePut(out, &static_cast<const SipDateHdr*>(value)->date);
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    auto* copy = static_cast<SipDateHdr*>(std::malloc(sizeof(SipDateHdr)));
    if (copy) *copy = *static_cast<const SipDateHdr*>(value);
    return copy;
}

void release(void* value) {
    std::free(value);
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsDate = {parse, print, dup, release, chain};
