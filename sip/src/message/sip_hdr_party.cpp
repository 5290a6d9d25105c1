// From, To and Referred-By: a name-addr and ";"-separated parameters.
#include "message/sip_addr_scan.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"
#include "message/sip_party.h"

#include <cstdlib>

namespace {
// Gives null when a quote is left open, when the address part is not a name-addr, or when memory
// runs out; when a parameter piece fails, the half-built record is freed, address included.
SipPartyHdr* parseParty(sipText::View value) {
    if (!sipText::quotesClosed(value)) return nullptr;
    SipAddrParts parts = sipAddrSplit(sipText::trim(value));
    SipNameAddr* addr = sipNameAddrParse(parts.addr);
    if (!addr) return nullptr;
    auto* party = static_cast<SipPartyHdr*>(std::calloc(1, sizeof(SipPartyHdr)));
    if (!party) {
        sipNameAddrFree(addr);
        return nullptr;
    }
    party->addrCount = 1;
    party->addr = addr;
    if (!SipParamList(&party->params, &party->paramCount).addPieces(parts.params)) {
        sipPartyHdrFree(party);
        return nullptr;
    }
    return party;
}

int parse(const SipHdrLine* line, int, void** value) {
    *value = parseParty(line->first ? line->first->text : "");
    return *value ? 1 : 0;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    const auto* party = static_cast<const SipPartyHdr*>(value);
    SipHdrWriter out(buffer, size);
    // The name comes from the long kind's row, so a compact form prints under its long name.
    out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name);
    sipNameAddrPut(out, party->addr);
    // From and To write "=" after every parameter name; Referred-By only before a value.
    sipParamPut(out, party->params, ';',
                sipHdrLongKind(kind) == SIP_HDR_REFERRED_BY ? SIP_PARAM_EQ_VALUED : SIP_PARAM_EQ_ALWAYS);
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    return sipPartyHdrDup(static_cast<const SipPartyHdr*>(value));
}

void release(void* value) {
    sipPartyHdrFree(static_cast<SipPartyHdr*>(value));
}

// Does nothing: to is left unchanged and from stays with the caller.
void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsParty = {parse, print, dup, release, chain};

// Null text gives null; otherwise the text follows the same rules as a parsed line's first
// element.
SipPartyHdr* sipPartyHdrNewFromText(const char* value) {
    return value ? parseParty(value) : nullptr;
}

SipPartyHdr* sipPartyHdrDup(const SipPartyHdr* party) {
    if (!party) return nullptr;
    auto* copy = static_cast<SipPartyHdr*>(std::calloc(1, sizeof(SipPartyHdr)));
    if (!copy) return nullptr;
    copy->addrCount = party->addrCount;
    copy->addr = sipNameAddrDup(party->addr);
    copy->paramCount = party->paramCount;
    copy->params = sipParamDup(party->params);
    // A part counts as failed only when the source had it, so a party without parameters still
    // copies; a failed copy frees what was built.
    if ((party->addr && !copy->addr) || (party->params && !copy->params)) {
        sipPartyHdrFree(copy);
        return nullptr;
    }
    return copy;
}

void sipPartyHdrFree(SipPartyHdr* party) {
    if (!party) return;
    sipNameAddrFree(party->addr);
    sipParamFree(party->params);
    std::free(party);
}

const char* sipPartyHdrGetTag(const SipPartyHdr* party) {
    // The value of the "tag" parameter; null when party is null or has no such parameter.
    const SipParam* tag = party ? sipParamFind(party->params, "tag") : nullptr;
    return tag ? tag->value : nullptr;
}
