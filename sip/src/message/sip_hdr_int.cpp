// Int kinds: Content-Length and Max-Forwards, kept in the message as ints. A parsed value is a heap
// int of the caller's, so two parses never share a conversion result.
#include "message/sip_decimal.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"

#include <cstdlib>

namespace {
int* newInt(int v) {
    auto* p = static_cast<int*>(std::malloc(sizeof(int)));
    if (p) *p = v;
    return p;
}

// The first element: leading blanks skipped, digits converted; empty or only zeros is 0.
int parse(const SipHdrLine* line, int, void** value) {
    *value = newInt(sipDecimalToInt(line->first ? line->first->text : ""));
    return *value ? 1 : 0;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name).putInt(*static_cast<const int*>(value)).end();
    return out.finish(length);
}

void* dup(const void* value) {
    return value ? newInt(*static_cast<const int*>(value)) : nullptr;
}

void release(void* value) {
    std::free(value);
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsInt = {parse, print, dup, release, chain};
