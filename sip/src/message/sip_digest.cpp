// The Digest response of RFC 2617 (MD5 and MD5-sess; qop auth and auth-int). The algorithm and qop
// fields are compared as they stand: a qop list such as "auth,auth-int" takes the plain branch.
#include "message/sip_digest.h"

#include "cx/cx_md5.h"
#include "message/sip_auth_fields.h"

#include <string>

namespace {
using sipText::View;

std::string md5(const std::string& text) {
    return cxMd5Hex(text);
}

std::string unquoted(View field) {
    return std::string(sipAuthUnquote(field));
}
} // namespace

int sipDigestAuthzGenRspKey(SipDigestCred* cred, const char* password, const char* method, const char* body) {
    if (!cred || !password || !method) return -1;
    View algorithm = sipAuthField(cred->algorithm), qop = sipAuthField(cred->qop);
    // The body check comes before any hashing, so a refusal leaves cred->response as it was.
    bool authInt = qop == "auth-int";
    if (authInt && !body) return -1;
    std::string nonce = unquoted(sipAuthField(cred->nonce)), cnonce = unquoted(sipAuthField(cred->cnonce));
    using sipText::join;

    std::string a1 = join(
        {unquoted(sipAuthField(cred->username)), ":", unquoted(sipAuthField(cred->realm)), ":", password});
    // For MD5-sess, A1 becomes MD5(username:realm:password):nonce:cnonce, so HA1 also depends on
    // the client nonce.
    if (algorithm == "MD5-sess") a1 = join({md5(a1), ":", nonce, ":", cnonce});
    std::string ha1 = md5(a1);

    std::string a2 = join({method, ":", unquoted(sipAuthField(cred->uri))});
    if (authInt) a2 = join({a2, ":", md5(body)});
    std::string ha2 = md5(a2);

    std::string kd = ha2;
    // With qop, the text hashed after HA1 is nonce:nc:cnonce:qop:HA2, each optional part left
    // empty when its flag is clear; without qop it is nonce:HA2.
    if (qop == "auth" || authInt) {
        View nc = cred->flags & SIP_DIGEST_CRED_NC ? sipAuthField(cred->nc) : View{};
        View cn = cred->flags & SIP_DIGEST_CRED_CNONCE ? View(cnonce) : View{};
        std::string q = cred->flags & SIP_DIGEST_CRED_QOP ? unquoted(qop) : std::string();
        kd = join({nc, ":", cn, ":", q, ":", ha2});
    }
    kd = join({nonce, ":", kd});
    std::string response = md5(join({ha1, ":", kd}));
    // Stores the 32 hexadecimal digits of the result in cred->response.
    sipAuthFieldSet(cred->response, response);
    return 0;
}
