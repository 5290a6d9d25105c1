// Allow: the method names, in exact letter case; other names are ignored.
#include "message/sip_capability.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"

#include <cstdlib>

namespace {
// Holds the method names by index, so parsing compares views instead of calling sipMethodName for
// every value.
struct MethodNames {
    sipText::View of[SIP_METHOD_KNOWN_COUNT];
    MethodNames() {
        for (int m = 0; m < SIP_METHOD_KNOWN_COUNT; ++m)
            of[m] = sipMethodName(m);
    }
};

int parse(const SipHdrLine* line, int, void** value) {
    auto* allow = static_cast<SipAllow*>(std::calloc(1, sizeof(SipAllow)));
    if (!allow) return 0;
    // Built once, on the first parse.
    static const MethodNames names;
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        sipText::View name = sipText::trim(v->text);
        for (int m = 0; m < SIP_METHOD_KNOWN_COUNT; ++m) {
            // The comparison is exact: "invite" sets nothing, an unknown name is dropped without
            // failing, and a repeated name only sets its flag again.
            if (name == names.of[m]) allow->allowed[m] = 1;
        }
    }
    *value = allow;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    const auto* allow = static_cast<const SipAllow*>(value);
    SipHdrWriter out(buffer, size);
    out.begin("Allow");
    bool first = true;
    // Names print in method-index order, not in the order they arrived, and each prints at most
    // once.
    for (int m = 0; m < SIP_METHOD_KNOWN_COUNT; ++m) {
        if (!allow->allowed[m]) continue;
        if (!first) out.put(',');
        out.put(sipMethodName(m));
        first = false;
    }
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    // The record is copied whole with one assignment.
    auto* copy = static_cast<SipAllow*>(std::malloc(sizeof(SipAllow)));
    if (copy) *copy = *static_cast<const SipAllow*>(value);
    return copy;
}

void release(void* value) {
    std::free(value);
}

// A second Allow line is not merged here.
void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsAllow = {parse, print, dup, release, chain};
