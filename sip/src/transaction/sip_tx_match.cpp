#include "transaction/sip_tx_match.h"

#include "message/sip_hdr_type.h"
#include "message/sip_party.h"
#include "message/sip_via.h"
#include "transaction/sip_tx_lib.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
const char* findHdrLine(const char* text, const char* name) {
    if (!text) return nullptr;
    size_t n = std::strlen(name);
    for (const char* line = std::strstr(text, "\n"); line; line = std::strstr(line + 1, "\n")) {
        const char* p = line + 1;
        if (strncasecmp(p, name, n) != 0) continue;
        p += n;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p != ':') continue;
        ++p;
        while (*p == ' ' || *p == '\t')
            ++p;
        return p;
    }
    return nullptr;
}

bool sameText(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Both absent, or both present and equal without regard to case.
bool sameOptional(const char* a, const char* b) {
    if (!a || !b) return !a && !b;
    return strcasecmp(a, b) == 0;
}

SipVia* topVia(void* list) {
    auto* l = static_cast<SipViaList*>(list);
    return l ? l->first : nullptr;
}

const char* tagOf(void* party) {
    return party ? sipPartyHdrGetTag(static_cast<SipPartyHdr*>(party)) : nullptr;
}

bool hasCookie(const SipVia* via) {
    return via && via->branch && std::strncmp(via->branch, "z9hG", 4) == 0;
}

bool sameVia(const SipVia* a, const SipVia* b) {
    return sameText(a->sentBy, b->sentBy) && sameText(a->protocol, b->protocol) &&
           sameText(a->version, b->version) && sameText(a->transport, b->transport) &&
           sameOptional(a->branch, b->branch) && sameOptional(a->comment, b->comment) &&
           sameOptional(a->maddr, b->maddr) && sameOptional(a->received, b->received) &&
           a->hidden == b->hidden && a->ttl == b->ttl;
}

bool usable(const TxLookupEntry& e, const char* callId) {
    SipTx* tx = e.tx;
    return tx && tx->state != TX_STATE_TERMINATED && sameText(e.key, callId) && tx->originalReq &&
           topVia(sipReqGetHdr(tx->originalReq, SIP_HDR_VIA));
}
} // namespace

int sipTxReadHdr(const char* messageText, const char* name, char* value, int size) {
    const char* p = findHdrLine(messageText, name);
    if (!p || size <= 0) return 0;
    int n = 0;
    while (p[n] && p[n] != '\r' && p[n] != '\n' && n < size - 1) {
        value[n] = p[n];
        ++n;
    }
    value[n] = '\0';
    return 1;
}

int sipTxReadCSeq(const char* messageText, unsigned* number, char* method, int size) {
    char value[128];
    if (!sipTxReadHdr(messageText, "CSeq", value, sizeof value)) return 0;
    char m[64];
    unsigned num = 0;
    if (std::sscanf(value, "%u %63s", &num, m) != 2) return 0;
    if (number) *number = num;
    if (method && size > 0) std::snprintf(method, size, "%s", m);
    return 1;
}

SipTx* sipTxMatchRsp(TxLookupEntry* table, int count, SipRsp* rsp) {
    if (!table || !rsp) return nullptr;
    SipVia* via = topVia(sipRspGetHdr(rsp, SIP_HDR_VIA));
    if (!hasCookie(via)) return nullptr;
    const char* callId = static_cast<const char*>(sipRspGetHdr(rsp, SIP_HDR_CALL_ID));
    for (int i = 0; i < count; ++i) {
        if (!usable(table[i], callId)) continue;
        SipTx* tx = table[i].tx;
        SipVia* txVia = topVia(sipReqGetHdr(tx->originalReq, SIP_HDR_VIA));
        if (!sameText(txVia->branch, via->branch)) continue;
        char m1[64], m2[64];
        if (!sipTxReadCSeq(sipRspPrint(rsp), nullptr, m1, sizeof m1) ||
            !sipTxReadCSeq(sipReqPrint(tx->originalReq), nullptr, m2, sizeof m2))
            return nullptr;
        if (std::strcmp(m1, m2) == 0) return tx;
    }
    return nullptr;
}

SipTx* sipTxMatchReq(TxLookupEntry* table, int count, SipReq* req) {
    if (!table || !req) return nullptr;
    SipReqLine* line = sipReqGetReqLine(req);
    int method = line ? line->method : UNKN_METHOD;
    if (method == CANCEL) return nullptr;
    SipVia* via = topVia(sipReqGetHdr(req, SIP_HDR_VIA));
    const char* callId = static_cast<const char*>(sipReqGetHdr(req, SIP_HDR_CALL_ID));
    bool cookie = method != ACK && hasCookie(via);
    for (int i = 0; i < count; ++i) {
        if (!usable(table[i], callId)) continue;
        SipTx* tx = table[i].tx;
        SipReq* orig = tx->originalReq;
        SipVia* txVia = topVia(sipReqGetHdr(orig, SIP_HDR_VIA));
        if (cookie) {
            if (sameText(txVia->branch, via->branch) && sameText(txVia->sentBy, via->sentBy)) return tx;
            continue;
        }
        if (method != ACK) {
            SipReqLine* origLine = sipReqGetReqLine(orig);
            if (!line || !origLine || !sameText(line->requestURI, origLine->requestURI)) continue;
        }
        if (!sameText(tagOf(sipReqGetHdr(req, SIP_HDR_FROM)), tagOf(sipReqGetHdr(orig, SIP_HDR_FROM))))
            continue;
        if (method != ACK && (!via || !sameVia(via, txVia))) continue;
        const char* toTag = tagOf(sipReqGetHdr(req, SIP_HDR_TO));
        if (method == ACK) {
            if (tx->method != INVITE || !tx->latestRsp) continue;
            if (!sameText(toTag, tagOf(sipRspGetHdr(tx->latestRsp, SIP_HDR_TO)))) continue;
        } else {
            if (method == INVITE && tx->method != INVITE) continue;
            if (!sameText(toTag, tagOf(sipReqGetHdr(orig, SIP_HDR_TO)))) continue;
        }
        return tx;
    }
    return nullptr;
}
