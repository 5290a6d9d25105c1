// Challenges into and out of the WWW-Authenticate and Proxy-Authenticate lists of a response.
#include "message/sip_auth.h"
#include "message/sip_auth_fields.h"
#include "message/sip_chain.h"
#include "message/sip_digest.h"
#include "message/sip_param_list.h"
#include "message/sip_rsp.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using sipText::View;

// The slot holds a pointer to the list; the reference lets addAuthn create the list in place.
SipChallengeList*& slotOf(SipRsp* rsp, int kind) {
    return reinterpret_cast<SipChallengeList*&>(rsp->hdrs.slot[kind]);
}

SipChallengeHdr* buildEntry(const SipChallenge& c) {
    // Any scheme other than Basic is written as Digest; addAuthn admits only the two.
    SipChallengeHdr* e = sipChallengeHdrNew(c.scheme == SIP_AUTH_BASIC ? "Basic" : "Digest");
    if (!e) return nullptr;
    SipParam** tail = &e->params;
    bool ok = true;
    auto add = [&](const char* name, const std::string& value) {
        if (!ok || !(*tail = sipParamNew(name, value.c_str()))) {
            ok = false;
            return;
        }
        tail = &(*tail)->next;
        ++e->paramCount;
    };
    if (c.scheme == SIP_AUTH_BASIC) {
        // The Basic realm is written as given, with no quotes added, and getAuthn hands it back
        // the same way, so any quotes come from the caller.
        add("realm", std::string(sipAuthField(c.basic.realm)));
    } else {
        const SipDigestChallenge& d = c.digest;
        add("realm", sipAuthQuoted(d.realm));
        if (d.flags & SIP_DIGEST_CHAL_DOMAIN) add("domain", sipAuthQuoted(d.domain));
        if (d.flags & SIP_DIGEST_CHAL_NONCE) add("nonce", sipAuthQuoted(d.nonce));
        if (d.flags & SIP_DIGEST_CHAL_OPAQUE) add("opaque", sipAuthQuoted(d.opaque));
        // Stale is written as a bare token: true only for the value 1, false otherwise.
        if (d.flags & SIP_DIGEST_CHAL_STALE) add("stale", d.stale == 1 ? "true" : "false");
        if (d.flags & SIP_DIGEST_CHAL_ALGORITHM) add("algorithm", std::string(sipAuthField(d.algorithm)));
        if (d.flags & SIP_DIGEST_CHAL_QOP) add("qop", sipAuthQuoted(d.qop));
    }
    if (!ok) {
        sipChallengeHdrFree(e);
        return nullptr;
    }
    return e;
}

int addAuthn(SipRsp* rsp, int kind, const SipChallenge* challenge) {
    if (!rsp || !challenge || (challenge->scheme != SIP_AUTH_BASIC && challenge->scheme != SIP_AUTH_DIGEST))
        return -1;
    // Marked before allocation, so a failed add still leaves the response marked, and possibly an
    // empty list in the slot.
    rsp->modified = 1;
    SipChallengeList*& list = slotOf(rsp, kind);
    if (!list && !(list = static_cast<SipChallengeList*>(std::calloc(1, sizeof(SipChallengeList)))))
        return -1;
    SipChallengeHdr* e = buildEntry(*challenge);
    if (!e) return -1;
    // The entry goes into a one-entry list spliced in front, so the latest challenge becomes the
    // first one getAuthn reads. Example: adding A then B leaves B, A.
    SipChallengeList front = {0, nullptr, nullptr};
    sipChainAppend(&front, e);
    sipChainSplice(list, &front, true);
    return 0;
}

bool getDigest(const SipChallengeHdr* e, SipDigestChallenge& digest) {
    // Fields without a parameter keep the caller's values; flags list only the optional parameters
    // found.
    SipDigestChallenge read = digest;
    read.flags = 0;
    bool ok = true;
    for (const SipParam* p = e->params; p && ok; p = p->next) {
        View name = p->name, raw = p->value ? p->value : "", value = sipAuthUnquote(raw);
        if (name == "realm") {
            ok = sipAuthFieldSet(read.realm, value);
        } else if (name == "domain") {
            ok = sipAuthFieldSet(read.domain, value) && (read.flags |= SIP_DIGEST_CHAL_DOMAIN);
        } else if (name == "nonce") {
            ok = sipAuthFieldSet(read.nonce, value) && (read.flags |= SIP_DIGEST_CHAL_NONCE);
        } else if (name == "opaque") {
            ok = sipAuthFieldSet(read.opaque, value) && (read.flags |= SIP_DIGEST_CHAL_OPAQUE);
        } else if (name == "stale") {
            // Stale and algorithm use the raw value: stale is 1 only for exactly "true" without
            // quotes, and algorithm keeps any quotes.
            read.stale = raw == "true" ? 1 : 0;
            read.flags |= SIP_DIGEST_CHAL_STALE;
        } else if (name == "algorithm") {
            ok = sipAuthFieldSet(read.algorithm, raw) && (read.flags |= SIP_DIGEST_CHAL_ALGORITHM);
        } else if (name == "qop") {
            ok = sipAuthFieldSet(read.qop, value) && (read.flags |= SIP_DIGEST_CHAL_QOP);
        }
    }
    // Repeated parameters overwrite earlier ones; an overlong value fails the whole read and
    // leaves digest as it was.
    if (ok) digest = read;
    return ok;
}

int getAuthn(SipRsp* rsp, int kind, SipChallenge* challenge) {
    if (!rsp || !challenge) return -1;
    const SipChallengeList* list = slotOf(rsp, kind);
    // Only the first challenge in the list is read, and its scheme must match, in any letter case,
    // the one the caller set.
    const SipChallengeHdr* e = list ? list->first : nullptr;
    const char* scheme = challenge->scheme == SIP_AUTH_BASIC    ? "Basic"
                         : challenge->scheme == SIP_AUTH_DIGEST ? "Digest"
                                                                : nullptr;
    if (!e || !scheme || !sipText::equalsNoCase(e->scheme, scheme)) return -1;
    if (challenge->scheme == SIP_AUTH_DIGEST) return getDigest(e, challenge->digest) ? 0 : -1;
    // The Basic realm is the value of the first parameter, whatever its name; it is empty when
    // there is none.
    const char* realm = e->params && e->params->value ? e->params->value : "";
    return sipAuthFieldSet(challenge->basic.realm, realm) ? 0 : -1;
}
} // namespace

int sipRspAddWWWAuthn(SipRsp* rsp, const SipChallenge* challenge) {
    return addAuthn(rsp, SIP_HDR_WWW_AUTHENTICATE, challenge);
}

int sipRspAddPxyAuthn(SipRsp* rsp, const SipChallenge* challenge) {
    return addAuthn(rsp, SIP_HDR_PROXY_AUTHENTICATE, challenge);
}

int sipRspGetWWWAuthn(SipRsp* rsp, SipChallenge* challenge) {
    return getAuthn(rsp, SIP_HDR_WWW_AUTHENTICATE, challenge);
}

int sipRspGetPxyAuthn(SipRsp* rsp, SipChallenge* challenge) {
    return getAuthn(rsp, SIP_HDR_PROXY_AUTHENTICATE, challenge);
}

int sipRspGetDigestChallenge(SipRsp* rsp, int which, SipDigestChallenge* challenge) {
    if (!challenge || (which != 1 && which != 2)) return -1;
    // Reading into a zeroed scratch challenge means only realm and the flagged fields reach the
    // caller; its other fields stay as they were and its flags are replaced.
    SipChallenge read{};
    read.scheme = SIP_AUTH_DIGEST;
    // A which of 1 reads WWW-Authenticate and 2 reads Proxy-Authenticate; any failure leaves
    // challenge untouched.
    if ((which == 1 ? sipRspGetWWWAuthn(rsp, &read) : sipRspGetPxyAuthn(rsp, &read)) != 0) return -1;
    const SipDigestChallenge& d = read.digest;
    std::memcpy(challenge->realm, d.realm, sizeof d.realm);
    if (d.flags & SIP_DIGEST_CHAL_DOMAIN) std::memcpy(challenge->domain, d.domain, sizeof d.domain);
    if (d.flags & SIP_DIGEST_CHAL_NONCE) std::memcpy(challenge->nonce, d.nonce, sizeof d.nonce);
    if (d.flags & SIP_DIGEST_CHAL_OPAQUE) std::memcpy(challenge->opaque, d.opaque, sizeof d.opaque);
    if (d.flags & SIP_DIGEST_CHAL_STALE) challenge->stale = d.stale;
    if (d.flags & SIP_DIGEST_CHAL_ALGORITHM)
        std::memcpy(challenge->algorithm, d.algorithm, sizeof d.algorithm);
    if (d.flags & SIP_DIGEST_CHAL_QOP) std::memcpy(challenge->qop, d.qop, sizeof d.qop);
    challenge->flags = d.flags;
    return 0;
}
