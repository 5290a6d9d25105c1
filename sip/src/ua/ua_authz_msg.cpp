// The request that answers a 401 or 407 challenge with digest credentials.
#include "adt/c_str.h"
#include "cx/cx_log.h"
#include "cx/cx_random.h"
#include "message/sip_auth.h"
#include "message/sip_auth_fields.h"
#include "message/sip_digest.h"
#include "message/sip_method.h"
#include "message/sip_via.h"
#include "ua/ua_authz.h"
#include "ua/ua_authz_refused.h"
#include "ua/ua_lock.h"
#include "ua/ua_records.h"
#include "ua/ua_sip_util.h"
#include "ua/ua_user.h"

#include <string>

namespace {

// challengeKind maps a status to one of these, and 0 means neither; callers stop on 0. The value
// also picks the credential header slot and is passed to the challenge parser and to
// sipReqAddDigestAuthz.
constexpr int kWwwAuthn = 1; // 401: WWW-Authenticate answered with Authorization
constexpr int kPxyAuthn = 2; // 407: Proxy-Authenticate answered with Proxy-Authorization

// The client nonce: eight hexadecimal digits drawn once, the same for every request.
const std::string& clientNonce() {
    static const std::string cnonce = cxRandomHex(8);
    return cnonce;
}

// A 401 gives kWwwAuthn and a 407 gives kPxyAuthn; any other status, a 200 for instance, gives 0.
int challengeKind(SipRsp* response) {
    int status = uaRspGetStatus(response);
    return status == 401 ? kWwwAuthn : status == 407 ? kPxyAuthn : 0;
}

int credentialSlot(int which) {
    return which == kWwwAuthn ? SIP_HDR_AUTHORIZATION : SIP_HDR_PROXY_AUTHORIZATION;
}

// An entry matches only when its scheme is Digest and its unquoted realm parameter equals realm,
// both compared ignoring case: realm="Home" matches "home". An entry lacking a scheme or a realm
// never matches.
bool sameRealm(const SipCredHdr* entry, const char* realm) {
    if (!entry->scheme || cStrICmp(entry->scheme, "Digest") != 0) return false;
    const SipParam* param = sipParamFind(entry->params, "realm");
    if (!param || !param->value) return false;
    std::string value(sipAuthUnquote(param->value));
    return cStrICmp(value.c_str(), realm) == 0;
}

bool carriesRealm(SipReq* request, int which, const char* realm) {
    auto* entry = static_cast<SipCredHdr*>(sipReqGetHdr(request, credentialSlot(which)));
    for (; entry; entry = entry->next)
        if (sameRealm(entry, realm)) return true;
    return false;
}

// Drops the request's credentials for realm (their nonce went stale; the new ones replace them).
void dropRealm(SipReq* request, int which, const char* realm) {
    // link always points at the pointer holding the current entry: first the slot, then an entry's
    // next. Unlinking rewrites that pointer in place, and the loop does not advance, so it next
    // examines the entry that moved up; every entry for the realm goes. Each removal marks the
    // request modified.
    auto*& slot = reinterpret_cast<SipCredHdr*&>(request->hdrs.slot[credentialSlot(which)]);
    for (SipCredHdr** link = &slot; *link;) {
        SipCredHdr* entry = *link;
        if (!sameRealm(entry, realm)) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        entry->next = nullptr;
        sipCredHdrFree(entry);
        request->modified = 1;
    }
}

struct Credential {
    const char* name = nullptr;
    const char* password = nullptr;
};

// The user's own name and password when its realm is the challenge's, else the first stored
// credential for that realm.
Credential chooseCredential(const UaUser* user, const char* realm) {
    // A user without a realm goes straight to the stored credentials. An empty Credential, with
    // both members null, means none matched.
    if (user->realm && cStrICmp(user->realm, realm) == 0) return {user->name, user->passwd};
    const UaAuthz* authz = uaUserGetMatchAuthz(user, realm);
    if (!authz) return {};
    return {authz->userName, authz->passwd};
}

template <size_t N>
bool setField(char (&field)[N], const char* text) {
    return sipAuthFieldSet(field, sipText::View(text ? text : ""));
}

// The digest answer to challenge for credential and the challenged request's URI and method.
bool digestAnswer(const SipDigestChallenge& challenge, const Credential& credential, const char* uri,
                  const char* method, SipDigestCred& cred) {
    // cred is cleared on every call, so fields and flags of an earlier answer cannot carry over.
    // Once a write fails, the && chain skips later writes but still raises the flags; the false
    // result makes the caller discard cred.
    cred = SipDigestCred{};
    bool ok = setField(cred.username, credential.name) && setField(cred.realm, challenge.realm) &&
              setField(cred.uri, uri) && setField(cred.cnonce, clientNonce().c_str());
    cred.flags = SIP_DIGEST_CRED_CNONCE;
    if (challenge.flags & SIP_DIGEST_CHAL_NONCE) {
        ok = ok && setField(cred.nonce, challenge.nonce) && setField(cred.nc, "00000001");
        cred.flags |= SIP_DIGEST_CRED_NC;
    }
    if (challenge.flags & SIP_DIGEST_CHAL_ALGORITHM) {
        ok = ok && setField(cred.algorithm, challenge.algorithm);
        cred.flags |= SIP_DIGEST_CRED_ALGORITHM;
    }
    if (challenge.flags & SIP_DIGEST_CHAL_OPAQUE) {
        ok = ok && setField(cred.opaque, challenge.opaque);
        cred.flags |= SIP_DIGEST_CRED_OPAQUE;
    }
    // Whatever qop options the challenge offers, the answer names auth.
    if (challenge.flags & SIP_DIGEST_CHAL_QOP) {
        ok = ok && setField(cred.qop, "auth");
        cred.flags |= SIP_DIGEST_CRED_QOP;
    }
    // The response key is computed last, once every field it covers is set; a nonzero result from
    // the generator fails the whole answer.
    return ok && sipDigestAuthzGenRspKey(&cred, credential.password, method, nullptr) == 0;
}

} // namespace

bool uaAuthzRefusedAgain(SipReq* request, SipRsp* response) {
    UaLock lock;
    int which = challengeKind(response);
    SipDigestChallenge challenge{};
    if (!request || !which || sipRspGetDigestChallenge(response, which, &challenge) != 0) return false;
    // stale == 1 means the nonce expired, so sending again is allowed. Any other stale value
    // counts as a refusal when the request already carried credentials for the realm.
    return challenge.stale != 1 && carriesRealm(request, which, challenge.realm);
}

SipReq* uaAuthzMsg(UaDlg* dlg, SipTx* tx, SipReq* request, SipRsp* response) {
    UaLock lock;
    (void)tx;
    const int which = challengeKind(response);
    UaMgr* mgr = dlg ? dlg->mgr : nullptr;
    if (!which || !mgr || !request || !mgr->cfg || !mgr->user) return nullptr;
    const SipReqLine* line = sipReqGetReqLine(request);
    if (!line || !line->requestURI) return nullptr;

    SipDigestChallenge challenge{};
    if (sipRspGetDigestChallenge(response, which, &challenge) != 0) {
        cxLogPrintf(1, "[uaAuthzMsg] No Digest challenge in the %d response\n", uaRspGetStatus(response));
        return nullptr;
    }
    // This is checked before a credential is chosen, so a wrong password ends the exchange instead
    // of looping: a retry would carry the same credential and draw the same challenge.
    if (uaAuthzRefusedAgain(request, response)) {
        cxLogPrintf(1, "[uaAuthzMsg] Credentials for realm %s refused\n", challenge.realm);
        return nullptr;
    }
    Credential credential = chooseCredential(mgr->user, challenge.realm);
    if (!credential.name || !credential.password) {
        cxLogPrintf(1, "[uaAuthzMsg] No credential for realm %s\n", challenge.realm);
        return nullptr;
    }
    SipDigestCred cred;
    if (!digestAnswer(challenge, credential, line->requestURI, sipMethodDigestName(line->method), cred))
        return nullptr;

    // The retry is a new request parsed from the printed text of the challenged one, so the
    // original request is left unchanged.
    const char* text = sipReqPrint(request);
    if (!text) return nullptr;
    SipReq* retry = sipReqNewFromTxt(text);
    if (!retry) return nullptr;
    // The transaction layer puts this host's Via on the new request: the old one goes.
    sipReqDelViaHdrTop(retry);
    // Credentials for this realm already in the copy, left from an earlier stale round, are
    // removed so that only the new answer goes out for it.
    dropRealm(retry, which, challenge.realm);
    // The CSeq number is one above the challenged request's: 41 becomes 42.
    std::string cseq = "CSeq:" + std::to_string(uaReqGetCSeqNum(request) + 1) +
                       (which == kWwwAuthn ? " REGISTER\r\n" : " INVITE\r\n");
    if (sipReqAddHdrFromTxt(retry, cseq.c_str()) != 0 ||
        sipReqAddDigestAuthz(retry, which, cred.flags, cred) != 0) {
        sipReqFree(retry);
        return nullptr;
    }
    return retry;
}
