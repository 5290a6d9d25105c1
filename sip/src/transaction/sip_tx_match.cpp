/*
 * Finds the live transaction an incoming message belongs to by scanning the lookup table entry by
 * entry. Every candidate needs the same Call-ID text, a state other than terminated, and an
 * original request with a top Via. Responses match only client transactions, by top Via branch and
 * CSeq method. Requests match only server ones: by branch and sent-by when the branch has the
 * prefix, otherwise by request URI, From and To tags, the whole Via and, for ACK, the CSeq number.
 */
#include "transaction/sip_tx_match.h"

#include "message/sip_cseq.h"
#include "message/sip_hdr_type.h"
#include "message/sip_party.h"
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "message/sip_via.h"
#include "transaction/sip_tx_lib.h"

#include <cstring>
#include <strings.h>

namespace {
// Two absent texts do not match, so a field missing on both sides fails.
bool sameText(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Both absent, or both present and equal without regard to case.
bool sameOptional(const char* a, const char* b) {
    if (!a || !b) return !a && !b;
    return strcasecmp(a, b) == 0;
}

// First entry of a Via list, or null when the header is missing.
SipVia* topVia(void* list) {
    auto* l = static_cast<SipViaList*>(list);
    return l ? l->first : nullptr;
}

const char* tagOf(void* party) {
    return party ? sipPartyHdrGetTag(static_cast<SipPartyHdr*>(party)) : nullptr;
}

// A branch that starts with the four characters z9hG selects the branch-only rule.
bool hasCookie(const SipVia* via) {
    return via && via->branch && std::strncmp(via->branch, "z9hG", 4) == 0;
}

// Required texts must be present and equal; optional ones also match when absent on both sides.
bool sameVia(const SipVia* a, const SipVia* b) {
    return sameText(a->sentBy, b->sentBy) && sameText(a->protocol, b->protocol) &&
           sameText(a->version, b->version) && sameText(a->transport, b->transport) &&
           sameOptional(a->branch, b->branch) && sameOptional(a->comment, b->comment) &&
           sameOptional(a->maddr, b->maddr) && sameOptional(a->received, b->received) &&
           a->hidden == b->hidden && a->ttl == b->ttl;
}

// The CSeq methods are the same: the same known method, or the same extension name.
bool sameMethod(const SipCSeq* a, const SipCSeq* b) {
    if (a->method != b->method) return false;
    return a->method != UNKN_METHOD || sameText(a->unknownMethod, b->unknownMethod);
}

bool isClient(const SipTx* tx) {
    return tx->type == TX_CLIENT_INVITE || tx->type == TX_CLIENT_NON_INVITE;
}

// The CSeq numbers are the same (both present).
bool sameNumber(SipReq* a, SipReq* b) {
    auto* x = static_cast<SipCSeq*>(sipReqGetHdr(a, SIP_HDR_CSEQ));
    auto* y = static_cast<SipCSeq*>(sipReqGetHdr(b, SIP_HDR_CSEQ));
    return x && y && x->seq == y->seq;
}

// A null Call-ID never matches, because sameText rejects it.
bool usable(const TxLookupEntry& e, const char* callId) {
    SipTx* tx = e.tx;
    return tx && tx->state != TX_STATE_TERMINATED && sameText(e.key, callId) && tx->originalReq &&
           topVia(sipReqGetHdr(tx->originalReq, SIP_HDR_VIA));
}
} // namespace

SipTx* sipTxMatchRsp(TxLookupEntry* table, int count, SipRsp* rsp) {
    if (!table || !rsp) return nullptr;
    SipVia* via = topVia(sipRspGetHdr(rsp, SIP_HDR_VIA));
    // A response whose top branch lacks the prefix is never matched.
    if (!hasCookie(via)) return nullptr;
    const char* callId = static_cast<const char*>(sipRspGetHdr(rsp, SIP_HDR_CALL_ID));
    auto* cseq = static_cast<SipCSeq*>(sipRspGetHdr(rsp, SIP_HDR_CSEQ));
    for (int i = 0; i < count; ++i) {
        // Responses belong to our requests only (a request we sent to ourselves has both sides here).
        if (!usable(table[i], callId) || !isClient(table[i].tx)) continue;
        SipTx* tx = table[i].tx;
        SipVia* txVia = topVia(sipReqGetHdr(tx->originalReq, SIP_HDR_VIA));
        if (!sameText(txVia->branch, via->branch)) continue;
        auto* mine = static_cast<SipCSeq*>(sipReqGetHdr(tx->originalReq, SIP_HDR_CSEQ));
        // A missing CSeq on either side ends the search with null instead of trying later entries.
        if (!cseq || !mine) return nullptr;
        if (sameMethod(cseq, mine)) return tx;
    }
    return nullptr;
}

SipTx* sipTxMatchReq(TxLookupEntry* table, int count, SipReq* req) {
    if (!table || !req) return nullptr;
    SipReqLine* line = sipReqGetReqLine(req);
    int method = line ? line->method : UNKN_METHOD;
    // CANCEL never matches, so each CANCEL opens its own server transaction.
    if (method == CANCEL) return nullptr;
    SipVia* via = topVia(sipReqGetHdr(req, SIP_HDR_VIA));
    const char* callId = static_cast<const char*>(sipReqGetHdr(req, SIP_HDR_CALL_ID));
    // ACK always takes the rule below, whatever its branch.
    bool cookie = method != ACK && hasCookie(via);
    for (int i = 0; i < count; ++i) {
        // Requests belong to the peer's requests only.
        if (!usable(table[i], callId) || isClient(table[i].tx)) continue;
        SipTx* tx = table[i].tx;
        SipReq* orig = tx->originalReq;
        SipVia* txVia = topVia(sipReqGetHdr(orig, SIP_HDR_VIA));
        if (cookie) {
            // A prefixed branch that fails here is not retried under the older rule.
            if (sameText(txVia->branch, via->branch) && sameText(txVia->sentBy, via->sentBy)) return tx;
            continue;
        }
        if (method != ACK) {
            SipReqLine* origLine = sipReqGetReqLine(orig);
            if (!line || !origLine || !sameText(line->requestURI, origLine->requestURI)) continue;
        }
        if (!sameText(tagOf(sipReqGetHdr(req, SIP_HDR_FROM)), tagOf(sipReqGetHdr(orig, SIP_HDR_FROM))))
            continue;
        // Without a top Via, a non-ACK request cannot match on this path.
        if (method != ACK && (!via || !sameVia(via, txVia))) continue;
        const char* toTag = tagOf(sipReqGetHdr(req, SIP_HDR_TO));
        if (method == ACK) {
            // The CSeq number tells the ACK of a re-INVITE from the ACK of the dialog's first INVITE.
            if (tx->method != INVITE || !tx->latestRsp || !sameNumber(req, orig)) continue;
            // The ACK's To tag must equal the tag in the transaction's latest response, not in its
            // original request.
            if (!sameText(toTag, tagOf(sipRspGetHdr(tx->latestRsp, SIP_HDR_TO)))) continue;
        } else {
            // An INVITE matches only INVITE transactions; other methods may match either kind.
            if (method == INVITE && tx->method != INVITE) continue;
            if (!sameText(toTag, tagOf(sipReqGetHdr(orig, SIP_HDR_TO)))) continue;
        }
        return tx;
    }
    return nullptr;
}
