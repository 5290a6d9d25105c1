// Challenges and credentials as fixed-layout records passed between the message library and the
// user agent, the operations that move them into and out of messages, and the Digest response
// computation (RFC 2617). Text fields hold plain values without quotes; the builders add the quotes
// the header needs and the readers remove them.
#pragma once

struct SipReq;
struct SipRsp;

enum SipAuthScheme { SIP_AUTH_BASIC = 1, SIP_AUTH_DIGEST = 2 };

// SipDigestChallenge::flags: which optional fields were given (the realm always is).
enum : int {
    SIP_DIGEST_CHAL_DOMAIN = 1,
    SIP_DIGEST_CHAL_NONCE = 2,
    SIP_DIGEST_CHAL_OPAQUE = 4,
    SIP_DIGEST_CHAL_STALE = 8,
    SIP_DIGEST_CHAL_ALGORITHM = 16,
    SIP_DIGEST_CHAL_QOP = 32,
};

// SipDigestCred::flags: which optional fields are given (username, realm, nonce, uri and response
// always are).
enum : int {
    SIP_DIGEST_CRED_ALGORITHM = 1,
    SIP_DIGEST_CRED_CNONCE = 2,
    SIP_DIGEST_CRED_OPAQUE = 4,
    SIP_DIGEST_CRED_QOP = 8,
    SIP_DIGEST_CRED_NC = 16,
};

struct SipBasicChallenge {
    char realm[128];
};

struct SipDigestChallenge {
    int flags;
    char realm[128];
    char domain[256];
    char nonce[256];
    char opaque[256];
    int stale; // 1 for true
    char algorithm[64];
    char qop[64];
};

struct SipChallenge {
    int scheme; // SipAuthScheme
    union {
        SipBasicChallenge basic;
        SipDigestChallenge digest;
    };
};

struct SipBasicCred {
    char user[64];
    char password[128];
};

// The fields of a Digest credential; SipDigestCred adds which optional ones are given.
struct SipDigestFields {
    char username[64];
    char realm[128];
    char nonce[256];
    char uri[256];
    char algorithm[64];
    char cnonce[256];
    char opaque[256];
    char qop[64];
    char nc[256];
    char response[36]; // 32 hexadecimal digits and a terminator
};

struct SipDigestCred : SipDigestFields {
    int flags;
};

struct SipCredential {
    int scheme; // SipAuthScheme
    union {
        SipBasicCred basic;
        SipDigestCred digest;
    };
};

// Credentials into requests. 0, or -1 for a null request or a scheme other than Basic and Digest.
// Basic sets the first Authorization (Proxy-Authorization) entry to the Base64 token of
// "user:password"; Digest appends a new entry with username, realm, nonce, uri and response quoted,
// then algorithm, cnonce (quoted), opaque (quoted), qop (quoted) and nc as their flags say.
int sipReqAddAuthz(SipReq* req, const SipCredential* credential);
int sipReqAddPxyAuthz(SipReq* req, const SipCredential* credential);
// Reads the first entry into credential, whose scheme chooses Basic or Digest. 0, or -1 when there is
// no entry, it has no parameter or another scheme, the record's scheme is neither, or a value does
// not fit its field (the record is then unchanged).
int sipReqGetAuthz(SipReq* req, SipCredential* credential);
int sipReqGetPxyAuthz(SipReq* req, SipCredential* credential);
// sipReqAddAuthz (which 1) or sipReqAddPxyAuthz (which 2) of a Digest credential made of flags and
// fields; -1 for another which.
int sipReqAddDigestAuthz(SipReq* req, int which, int flags, SipDigestFields fields);

// Challenges into responses: a new entry in front of the WWW-Authenticate (Proxy-Authenticate)
// list. 0, or -1 for a null response or a scheme other than Basic and Digest.
int sipRspAddWWWAuthn(SipRsp* rsp, const SipChallenge* challenge);
int sipRspAddPxyAuthn(SipRsp* rsp, const SipChallenge* challenge);
// Reads the first entry of the list into challenge, whose scheme chooses Basic or Digest. 0, or -1
// when the list is empty, the entry has another scheme, the record's scheme is neither, or a value
// does not fit its field (the record is then unchanged).
int sipRspGetWWWAuthn(SipRsp* rsp, SipChallenge* challenge);
int sipRspGetPxyAuthn(SipRsp* rsp, SipChallenge* challenge);
// The Digest challenge of WWW-Authenticate (which 1) or Proxy-Authenticate (which 2): on success the
// realm, the flags and every field they name are copied into challenge. 0, or -1.
int sipRspGetDigestChallenge(SipRsp* rsp, int which, SipDigestChallenge* challenge);

// Computes the Digest response of cred for password, method and body (hashed for qop "auth-int")
// into cred->response. 0, or -1 when cred, password or method is null, or qop is "auth-int" and body
// is null (the response is then unchanged).
int sipDigestAuthzGenRspKey(SipDigestCred* cred, const char* password, const char* method, const char* body);
