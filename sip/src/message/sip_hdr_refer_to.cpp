// Refer-To: a bare "sip:" URL (one written in angle brackets does not parse and travels raw).
#include "message/sip_chain.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_transfer.h"
#include "message/sip_url.h"

#include <cstdlib>
#include <cstring>

namespace {
// Frees a whole chain of entries, each with its URL.
void freeRefers(SipReferTo* r) {
    while (r) {
        SipReferTo* next = r->next;
        sipURLFree(r->url);
        std::free(r);
        r = next;
    }
}

// Takes ownership of url and frees it when the allocation fails; a null url gives null.
SipReferTo* newRefer(SipURL* url) {
    if (!url) return nullptr;
    auto* r = static_cast<SipReferTo*>(std::calloc(1, sizeof(SipReferTo)));
    if (!r) {
        sipURLFree(url);
        return nullptr;
    }
    r->url = url;
    return r;
}

// Rebuilds the raw line and reads the URL from after its first colon, so all value elements,
// rejoined by ",", form one URL text. A URL that does not parse gives 0.
int parse(const SipHdrLine* line, int, void** value) {
    DxStr* raw = dxStrNew();
    if (!raw) return 0;
    sipHdrLineToTxt(line, raw);
    const char* colon = std::strchr(dxStrAsCStr(raw), ':');
    *value = newRefer(colon ? sipURLNewFromTxt(colon + 1) : nullptr);
    dxStrFree(raw);
    return *value ? 1 : 0;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    // Each entry of the chain prints a Refer-To line of its own.
    for (const SipReferTo* r = static_cast<const SipReferTo*>(value); r; r = r->next)
        out.begin("Refer-To").put(sipURLToStr(r->url)).end();
    return out.finish(length);
}

SipReferTo* dupRefer(const SipReferTo* r) {
    return newRefer(sipURLDup(r->url));
}

void* dup(const void* value) {
    return sipEntryChainDup(static_cast<const SipReferTo*>(value), dupRefer, freeRefers);
}

void release(void* value) {
    freeRefers(static_cast<SipReferTo*>(value));
}

// The entries of from are linked behind those of to.
void chain(void* to, void* from) {
    sipEntryChainLink(static_cast<SipReferTo*>(to), static_cast<SipReferTo*>(from));
}
} // namespace

const SipHdrOps kSipHdrOpsReferTo = {parse, print, dup, release, chain};
