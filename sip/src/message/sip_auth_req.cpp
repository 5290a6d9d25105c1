// Credentials into and out of the Authorization and Proxy-Authorization slots of a request.
#include "adt/base64.h"
#include "message/sip_auth.h"
#include "message/sip_auth_fields.h"
#include "message/sip_chain.h"
#include "message/sip_digest.h"
#include "message/sip_param_list.h"
#include "message/sip_req.h"

#include <string>
#include <vector>

namespace {
using sipText::View;

// The reference aliases the request's own slot, so assigning through it installs a new first entry
// in the request.
SipCredHdr*& slotOf(SipReq* req, int kind) {
    return reinterpret_cast<SipCredHdr*&>(req->hdrs.slot[kind]);
}

// The Base64 token of "user:password" on one line (the coder breaks long output into lines).
std::string basicToken(const SipBasicCred& basic) {
    // Each field is read up to its terminator or its full size, whichever comes first.
    std::string plain =
        std::string(sipAuthField(basic.user)) + ":" + std::string(sipAuthField(basic.password));
    std::vector<char> out(plain.size() * 2 + 16);
    int n = base64encode(plain.c_str(), out.data(), static_cast<int>(out.size()));
    std::string token;
    for (int i = 0; i < n; ++i) {
        // Line breaks are dropped so the token stays a single parameter name.
        if (out[static_cast<size_t>(i)] != '\n') token += out[static_cast<size_t>(i)];
    }
    return token;
}

bool addBasic(SipReq* req, int kind, const SipBasicCred& basic) {
    // The token is made first, so a failed allocation here returns before the request is touched.
    SipParam* token = sipParamNew(basicToken(basic).c_str(), nullptr);
    if (!token) return false;
    SipCredHdr*& slot = slotOf(req, kind);
    // Basic does not chain: it takes over the first entry, creating it when the slot is empty, and
    // replaces its scheme and every parameter with the single valueless token; entries chained
    // behind it stay.
    if (!slot && !(slot = sipCredHdrNew("Basic"))) {
        sipParamFree(token);
        return false;
    }
    char* scheme = sipText::dup("Basic");
    if (!scheme) {
        sipParamFree(token);
        return false;
    }
    std::free(slot->scheme);
    slot->scheme = scheme;
    sipParamFree(slot->params);
    slot->params = token;
    slot->paramCount = 1;
    return true;
}

bool addDigest(SipReq* req, int kind, const SipDigestCred& d) {
    SipCredHdr* entry = sipCredHdrNew("Digest");
    if (!entry) return false;
    SipParam** tail = &entry->params;
    bool ok = true;
    auto add = [&](const char* name, const std::string& value) {
        // Once one parameter fails, ok stays false and later calls add nothing; tail always points
        // at the link the next parameter goes into.
        if (!ok || !(*tail = sipParamNew(name, value.c_str()))) {
            ok = false;
            return;
        }
        tail = &(*tail)->next;
        ++entry->paramCount;
    };
    add("username", sipAuthQuoted(d.username));
    add("realm", sipAuthQuoted(d.realm));
    add("nonce", sipAuthQuoted(d.nonce));
    add("uri", sipAuthQuoted(d.uri));
    add("response", sipAuthQuoted(d.response));
    // Algorithm and nc are written without quotes; the other values are quoted.
    if (d.flags & SIP_DIGEST_CRED_ALGORITHM) add("algorithm", std::string(sipAuthField(d.algorithm)));
    if (d.flags & SIP_DIGEST_CRED_CNONCE) add("cnonce", sipAuthQuoted(d.cnonce));
    if (d.flags & SIP_DIGEST_CRED_OPAQUE) add("opaque", sipAuthQuoted(d.opaque));
    if (d.flags & SIP_DIGEST_CRED_QOP) add("qop", sipAuthQuoted(d.qop));
    if (d.flags & SIP_DIGEST_CRED_NC) add("nc", std::string(sipAuthField(d.nc)));
    // A partly built entry is freed whole, leaving the slot as it was.
    if (!ok) {
        sipCredHdrFree(entry);
        return false;
    }
    SipCredHdr*& slot = slotOf(req, kind);
    // Unlike Basic, each Digest credential is linked behind the last entry, so repeated calls keep
    // every credential.
    if (slot)
        sipEntryChainLink(slot, entry);
    else
        slot = entry;
    return true;
}

int addAuthz(SipReq* req, int kind, const SipCredential* credential) {
    if (!req || !credential) return -1;
    bool ok = false;
    if (credential->scheme == SIP_AUTH_BASIC)
        ok = addBasic(req, kind, credential->basic);
    else if (credential->scheme == SIP_AUTH_DIGEST)
        ok = addDigest(req, kind, credential->digest);
    else
        return -1;
    // Set once a known scheme was tried, even when the add then failed; null input or an unknown
    // scheme returns before it.
    req->modified = 1;
    return ok ? 0 : -1;
}

bool getBasic(const SipCredHdr* entry, SipBasicCred& basic) {
    // A token that ends in "=" padding was split there like a parameter: its parts are joined again.
    std::string token = entry->params->name;
    if (entry->params->value) token.append("=").append(entry->params->value);
    // Decoded text is shorter than the token and the vector is zero-filled, so a terminator always
    // follows it for the View below.
    std::vector<char> plain(token.size() + 1);
    if (base64decode(token.c_str(), plain.data(), static_cast<int>(plain.size())) < 0) return false;
    View text(plain.data());
    size_t colon = text.find(':');
    View user = text.substr(0, colon);
    // User is the text before the first colon (all of it when there is none); the password stops
    // at a second colon. Example: "ann:pw:x" gives user "ann" and password "pw".
    View password = colon == sipText::npos ? View{} : text.substr(colon + 1);
    password = password.substr(0, password.find(':'));
    SipBasicCred read{};
    // Both fields are filled in a scratch copy, so an overlong part leaves basic unchanged.
    if (!sipAuthFieldSet(read.user, user) || !sipAuthFieldSet(read.password, password)) return false;
    basic = read;
    return true;
}

bool getDigest(const SipCredHdr* entry, SipDigestCred& digest) {
    // Starting from the caller's values keeps any field whose parameter is absent; flags are
    // rebuilt from the optional parameters actually found.
    SipDigestCred read = digest;
    read.flags = 0;
    bool ok = true;
    // Unknown parameters are skipped, a repeated one overwrites the earlier value, and the loop
    // stops at the first value too long for its field.
    for (const SipParam* p = entry->params; p && ok; p = p->next) {
        View name = p->name, value = sipAuthUnquote(p->value ? p->value : "");
        if (name == "username")
            ok = sipAuthFieldSet(read.username, value);
        else if (name == "realm")
            ok = sipAuthFieldSet(read.realm, value);
        else if (name == "nonce")
            ok = sipAuthFieldSet(read.nonce, value);
        else if (name == "uri")
            ok = sipAuthFieldSet(read.uri, value);
        else if (name == "response")
            ok = sipAuthFieldSet(read.response, value);
        else if (name == "algorithm")
            ok = sipAuthFieldSet(read.algorithm, value) && (read.flags |= SIP_DIGEST_CRED_ALGORITHM);
        else if (name == "cnonce")
            ok = sipAuthFieldSet(read.cnonce, value) && (read.flags |= SIP_DIGEST_CRED_CNONCE);
        else if (name == "opaque")
            ok = sipAuthFieldSet(read.opaque, value) && (read.flags |= SIP_DIGEST_CRED_OPAQUE);
        else if (name == "qop")
            ok = sipAuthFieldSet(read.qop, value) && (read.flags |= SIP_DIGEST_CRED_QOP);
        else if (name == "nc")
            ok = sipAuthFieldSet(read.nc, value) && (read.flags |= SIP_DIGEST_CRED_NC);
    }
    if (ok) digest = read;
    return ok;
}

int getAuthz(SipReq* req, int kind, SipCredential* credential) {
    if (!req || !credential) return -1;
    // Only the first entry of the slot is read, and it must have at least one parameter.
    const SipCredHdr* entry = slotOf(req, kind);
    if (!entry || !entry->params) return -1;
    const char* scheme = credential->scheme == SIP_AUTH_BASIC    ? "Basic"
                         : credential->scheme == SIP_AUTH_DIGEST ? "Digest"
                                                                 : nullptr;
    // The caller picks the scheme beforehand in credential->scheme; it must match the entry's
    // scheme in any letter case.
    if (!scheme || !sipText::equalsNoCase(entry->scheme, scheme)) return -1;
    bool ok = credential->scheme == SIP_AUTH_BASIC ? getBasic(entry, credential->basic)
                                                   : getDigest(entry, credential->digest);
    return ok ? 0 : -1;
}
} // namespace

int sipReqAddAuthz(SipReq* req, const SipCredential* credential) {
    return addAuthz(req, SIP_HDR_AUTHORIZATION, credential);
}

int sipReqAddPxyAuthz(SipReq* req, const SipCredential* credential) {
    return addAuthz(req, SIP_HDR_PROXY_AUTHORIZATION, credential);
}

int sipReqGetAuthz(SipReq* req, SipCredential* credential) {
    return getAuthz(req, SIP_HDR_AUTHORIZATION, credential);
}

int sipReqGetPxyAuthz(SipReq* req, SipCredential* credential) {
    return getAuthz(req, SIP_HDR_PROXY_AUTHORIZATION, credential);
}

int sipReqAddDigestAuthz(SipReq* req, int which, int flags, SipDigestFields fields) {
    // A which of 1 adds an Authorization credential, and 2 a Proxy-Authorization one.
    if (which != 1 && which != 2) return -1;
    SipCredential credential;
    credential.scheme = SIP_AUTH_DIGEST;
    credential.digest = SipDigestCred{fields, flags};
    return which == 1 ? sipReqAddAuthz(req, &credential) : sipReqAddPxyAuthz(req, &credential);
}
