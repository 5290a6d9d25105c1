// Authentication headers, the challenge and credential records, and the Digest computation.
#include "addr_hdr_fixtures.h"
#include "cx/cx_md5.h"
#include "message/sip_auth.h"
#include "message/sip_digest.h"
#include "message_fixtures.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
template <size_t N>
void set(char (&field)[N], const char* text) {
    size_t n = std::min(std::strlen(text), N - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// The RFC 2617 section 3.5 example.
SipDigestCred mufasa() {
    SipDigestCred d{};
    set(d.username, "Mufasa");
    set(d.realm, "testrealm@host.com");
    set(d.nonce, "dcd98b7102dd2f0e8b11d0f600bfb0c093");
    set(d.uri, "/dir/index.html");
    set(d.qop, "auth");
    set(d.nc, "00000001");
    set(d.cnonce, "0a4f113b");
    set(d.opaque, "5ccc069c403ebaf9f0171e9517f40e41");
    d.flags = SIP_DIGEST_CRED_QOP | SIP_DIGEST_CRED_NC | SIP_DIGEST_CRED_CNONCE | SIP_DIGEST_CRED_OPAQUE;
    return d;
}

TEST(SipDigest, Rfc2617Example) {
    SipDigestCred d = mufasa();
    ASSERT_EQ(sipDigestAuthzGenRspKey(&d, "Circle Of Life", "GET", nullptr), 0);
    EXPECT_STREQ(d.response, "6629fae49393a05397450978507c4ef1");
    // Quotes around the nonce make no difference.
    SipDigestCred quoted = mufasa();
    set(quoted.nonce, "\"dcd98b7102dd2f0e8b11d0f600bfb0c093\"");
    ASSERT_EQ(sipDigestAuthzGenRspKey(&quoted, "Circle Of Life", "GET", nullptr), 0);
    EXPECT_STREQ(quoted.response, d.response);
}

TEST(SipDigest, Branches) {
    const std::string ha1 = cxMd5Hex("Mufasa:testrealm@host.com:Circle Of Life");
    const std::string ha2 = cxMd5Hex("GET:/dir/index.html");
    const std::string nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    struct Case {
        const char* what;
        const char* algorithm;
        const char* qop;
        int flags;
        const char* body;
        std::string expected;
    } cases[] = {
        {"RFC 2069 form", "", "", 0, nullptr, cxMd5Hex(ha1 + ":" + nonce + ":" + ha2)},
        {"qop without its flag: empty between colons", "", "auth",
         SIP_DIGEST_CRED_NC | SIP_DIGEST_CRED_CNONCE, nullptr,
         cxMd5Hex(ha1 + ":" + nonce + ":00000001:0a4f113b::" + ha2)},
        {"qop list takes the plain branch", "", "auth,auth-int", SIP_DIGEST_CRED_QOP, nullptr,
         cxMd5Hex(ha1 + ":" + nonce + ":" + ha2)},
        {"MD5 is the plain form", "MD5", "", SIP_DIGEST_CRED_ALGORITHM, nullptr,
         cxMd5Hex(ha1 + ":" + nonce + ":" + ha2)},
        {"MD5-sess", "MD5-sess", "", SIP_DIGEST_CRED_ALGORITHM | SIP_DIGEST_CRED_CNONCE, nullptr,
         cxMd5Hex(cxMd5Hex(ha1 + ":" + nonce + ":0a4f113b") + ":" + nonce + ":" + ha2)},
        {"auth-int hashes the body", "", "auth-int",
         SIP_DIGEST_CRED_QOP | SIP_DIGEST_CRED_NC | SIP_DIGEST_CRED_CNONCE, "v=0\r\n",
         cxMd5Hex(ha1 + ":" + nonce +
                  ":00000001:0a4f113b:auth-int:" + cxMd5Hex("GET:/dir/index.html:" + cxMd5Hex("v=0\r\n")))},
    };
    for (const Case& c : cases) {
        SipDigestCred d = mufasa();
        set(d.algorithm, c.algorithm);
        set(d.qop, c.qop);
        d.flags = c.flags;
        ASSERT_EQ(sipDigestAuthzGenRspKey(&d, "Circle Of Life", "GET", c.body), 0) << c.what;
        EXPECT_EQ(std::string(d.response), c.expected) << c.what;
    }
}

TEST(SipDigest, Refusals) {
    SipDigestCred d = mufasa();
    set(d.qop, "auth-int");
    set(d.response, "unchanged");
    EXPECT_EQ(sipDigestAuthzGenRspKey(&d, "pw", "GET", nullptr), -1);
    EXPECT_STREQ(d.response, "unchanged");
    EXPECT_EQ(sipDigestAuthzGenRspKey(nullptr, "pw", "GET", ""), -1);
    EXPECT_EQ(sipDigestAuthzGenRspKey(&d, nullptr, "GET", ""), -1);
    EXPECT_EQ(sipDigestAuthzGenRspKey(&d, "pw", nullptr, ""), -1);
}

// A REGISTER carrying the Authorization kamailio checks.
const std::string kRegister =
    "REGISTER sip:127.0.0.1 SIP/2.0\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bK77;rport\r\n"
    "From: <sip:alice@127.0.0.1>;tag=5f1\r\nTo: <sip:alice@127.0.0.1>\r\nCall-ID: reg-1@127.0.0.1\r\n"
    "CSeq: 2 REGISTER\r\nContact: <sip:alice@127.0.0.1:5062>;expires=3600\r\n"
    "Authorization: Digest username=\"alice\", realm=\"127.0.0.1\", "
    "nonce=\"Y1a2b3c4d5e6f708192a3b4c5d6e7f8\", "
    "uri=\"sip:127.0.0.1\", response=\"0123456789abcdef0123456789abcdef\", algorithm=MD5, "
    "cnonce=\"e1f2\", qop=auth, nc=00000001\r\n"
    "Max-Forwards: 70\r\nContent-Length: 0\r\n\r\n";

// The 401 kamailio answers with.
const std::string kUnauthorized =
    "SIP/2.0 401 Unauthorized\r\n"
    "Via: SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bK77;rport=5062;received=127.0.0.1\r\n"
    "From: <sip:alice@127.0.0.1>;tag=5f1\r\n"
    "To: <sip:alice@127.0.0.1>;tag=b27e1a1d33761e85846fc98f5f3a7e58.0b6c\r\n"
    "Call-ID: reg-1@127.0.0.1\r\nCSeq: 1 REGISTER\r\n"
    "WWW-Authenticate: Digest realm=\"127.0.0.1\", "
    "nonce=\"Y1a2b3c4d5e6f708192a3b4c5d6e7f8\", qop=\"auth\", stale=true\r\n"
    "Server: kamailio (5.6.3 (x86_64/linux))\r\nContent-Length: 0\r\n\r\n";

TEST(SipAuthMessages, KamailioRegisterCredentials) {
    Req req = parseReq(kRegister);
    EXPECT_EQ(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN), nullptr);
    auto* entry = static_cast<SipCredHdr*>(sipReqGetHdr(req.get(), SIP_HDR_AUTHORIZATION));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->scheme, "Digest");
    EXPECT_EQ(entry->paramCount, 9);
    SipCredential cred{};
    cred.scheme = SIP_AUTH_DIGEST;
    ASSERT_EQ(sipReqGetAuthz(req.get(), &cred), 0);
    EXPECT_STREQ(cred.digest.username, "alice");
    EXPECT_STREQ(cred.digest.uri, "sip:127.0.0.1");
    EXPECT_STREQ(cred.digest.qop, "auth");
    EXPECT_STREQ(cred.digest.nc, "00000001");
    EXPECT_EQ(cred.digest.flags,
              SIP_DIGEST_CRED_ALGORITHM | SIP_DIGEST_CRED_CNONCE | SIP_DIGEST_CRED_QOP | SIP_DIGEST_CRED_NC);
    std::string out = printed(req.get());
    EXPECT_NE(out.find("Authorization:Digest "
                       "username=\"alice\",realm=\"127.0.0.1\",nonce=\"Y1a2b3c4d5e6f708192a3b4c5d6e7f8\","
                       "uri=\"sip:127.0.0.1\",response=\"0123456789abcdef0123456789abcdef\",algorithm=MD5,"
                       "cnonce=\"e1f2\",qop=auth,nc=00000001\r\n"),
              std::string::npos)
        << out;
    Req again = parseReq(out);
    EXPECT_EQ(printed(again.get()), out);
}

TEST(SipAuthMessages, KamailioChallenge) {
    Rsp rsp = parseRsp(kUnauthorized);
    ASSERT_NE(rsp, nullptr);
    EXPECT_EQ(sipRspGetHdr(rsp.get(), SIP_HDR_UNKNOWN), nullptr);
    SipDigestChallenge c{};
    ASSERT_EQ(sipRspGetDigestChallenge(rsp.get(), 1, &c), 0);
    EXPECT_EQ(c.flags, SIP_DIGEST_CHAL_NONCE | SIP_DIGEST_CHAL_STALE | SIP_DIGEST_CHAL_QOP);
    EXPECT_EQ(c.stale, 1);
    EXPECT_STREQ(c.realm, "127.0.0.1");
    EXPECT_STREQ(c.nonce, "Y1a2b3c4d5e6f708192a3b4c5d6e7f8");
    EXPECT_STREQ(c.qop, "auth");
    EXPECT_EQ(sipRspGetDigestChallenge(rsp.get(), 2, &c), -1);
    std::string out = printed(rsp.get());
    EXPECT_NE(
        out.find("WWW-Authenticate:Digest realm=\"127.0.0.1\",nonce=\"Y1a2b3c4d5e6f708192a3b4c5d6e7f8\","
                 "qop=\"auth\",stale=true\r\n"),
        std::string::npos)
        << out;
    // Answering the challenge: a computed credential goes into a new request and reads back.
    SipDigestFields f{};
    set(f.username, "alice");
    set(f.realm, c.realm);
    set(f.nonce, c.nonce);
    set(f.uri, "sip:127.0.0.1");
    set(f.qop, c.qop);
    set(f.nc, "00000001");
    set(f.cnonce, "0a4f113b");
    SipDigestCred d{f, SIP_DIGEST_CRED_QOP | SIP_DIGEST_CRED_NC | SIP_DIGEST_CRED_CNONCE};
    ASSERT_EQ(sipDigestAuthzGenRspKey(&d, "secret", "REGISTER", nullptr), 0);
    Req req(sipReqNew());
    ASSERT_EQ(sipReqAddDigestAuthz(req.get(), 1, d.flags, d), 0);
    EXPECT_EQ(sipReqAddDigestAuthz(req.get(), 3, d.flags, d), -1);
    SipCredential back{};
    back.scheme = SIP_AUTH_DIGEST;
    ASSERT_EQ(sipReqGetAuthz(req.get(), &back), 0);
    EXPECT_STREQ(back.digest.response, d.response);
    EXPECT_STREQ(back.digest.qop, "auth");
}

TEST(SipAuthMessages, DigestCredentialsAppendOnePerLine) {
    Req req =
        parseReq("INVITE sip:x SIP/2.0\r\nProxy-Authorization: Digest username=\"a\", realm=\"r1\"\r\n\r\n");
    SipCredential cred{};
    cred.scheme = SIP_AUTH_DIGEST;
    set(cred.digest.username, "b");
    set(cred.digest.realm, "r2");
    ASSERT_EQ(sipReqAddPxyAuthz(req.get(), &cred), 0);
    std::string out = printed(req.get());
    EXPECT_NE(
        out.find(
            "Proxy-Authorization:Digest username=\"a\",realm=\"r1\"\r\n"
            "Proxy-Authorization:Digest username=\"b\",realm=\"r2\",nonce=\"\",uri=\"\",response=\"\"\r\n"),
        std::string::npos)
        << out;
    // Reading takes the first entry.
    SipCredential first{};
    first.scheme = SIP_AUTH_DIGEST;
    ASSERT_EQ(sipReqGetPxyAuthz(req.get(), &first), 0);
    EXPECT_STREQ(first.digest.username, "a");
    first.scheme = SIP_AUTH_BASIC;
    EXPECT_EQ(sipReqGetPxyAuthz(req.get(), &first), -1);
    cred.scheme = 3;
    EXPECT_EQ(sipReqAddPxyAuthz(req.get(), &cred), -1);
    EXPECT_EQ(sipReqAddPxyAuthz(nullptr, &cred), -1);
}

TEST(SipAuthMessages, BasicCredentials) {
    Req req(sipReqNew());
    SipCredential cred{};
    cred.scheme = SIP_AUTH_BASIC;
    set(cred.basic.user, "Aladdin");
    set(cred.basic.password, "open sesame");
    ASSERT_EQ(sipReqAddAuthz(req.get(), &cred), 0);
    ASSERT_EQ(sipReqAddAuthz(req.get(), &cred), 0); // replaces the token of the first entry
    std::string out = printed(req.get());
    EXPECT_NE(out.find("Authorization:Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\nContent-Length"),
              std::string::npos)
        << out;
    // Parsed back from text, where the "=" padding looks like a parameter value.
    Req again =
        parseReq("REGISTER sip:x SIP/2.0\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n");
    SipCredential back{};
    back.scheme = SIP_AUTH_BASIC;
    ASSERT_EQ(sipReqGetAuthz(again.get(), &back), 0);
    EXPECT_STREQ(back.basic.user, "Aladdin");
    EXPECT_STREQ(back.basic.password, "open sesame");
    // Long credentials stay on one line.
    std::string longUser(60, 'u');
    set(cred.basic.user, longUser.c_str());
    ASSERT_EQ(sipReqAddAuthz(req.get(), &cred), 0);
    SipCredential longBack{};
    longBack.scheme = SIP_AUTH_BASIC;
    ASSERT_EQ(sipReqGetAuthz(req.get(), &longBack), 0);
    EXPECT_EQ(std::string(longBack.basic.user), longUser);
    EXPECT_EQ(printed(req.get()).find("\n\n"), std::string::npos);
}

TEST(SipAuthMessages, BasicUserTooLongForItsField) {
    // 64 characters of user and the password "pw": the user field holds 63.
    Req req = parseReq("REGISTER sip:x SIP/2.0\r\nAuthorization: Basic "
                       "dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1d"
                       "Tpwdw==\r\n\r\n");
    SipCredential back{};
    back.scheme = SIP_AUTH_BASIC;
    set(back.basic.user, "kept");
    EXPECT_EQ(sipReqGetAuthz(req.get(), &back), -1);
    EXPECT_STREQ(back.basic.user, "kept");
}

TEST(SipAuthMessages, ChallengesGoInFront) {
    Rsp rsp(sipRspNew());
    SipChallenge basic{};
    basic.scheme = SIP_AUTH_BASIC;
    set(basic.basic.realm, "home");
    ASSERT_EQ(sipRspAddWWWAuthn(rsp.get(), &basic), 0);
    SipChallenge digest{};
    digest.scheme = SIP_AUTH_DIGEST;
    set(digest.digest.realm, "atlanta.com");
    set(digest.digest.nonce, "84a4cc6f3082121f32b42a2187831a9e");
    set(digest.digest.algorithm, "MD5");
    digest.digest.flags = SIP_DIGEST_CHAL_NONCE | SIP_DIGEST_CHAL_ALGORITHM | SIP_DIGEST_CHAL_STALE;
    ASSERT_EQ(sipRspAddWWWAuthn(rsp.get(), &digest), 0);
    auto* list = static_cast<SipChallengeList*>(sipRspGetHdr(rsp.get(), SIP_HDR_WWW_AUTHENTICATE));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(printed(rsp.get()),
              "Content-Length:0\r\n"
              "WWW-Authenticate:Digest realm=\"atlanta.com\",nonce=\"84a4cc6f3082121f32b42a2187831a9e\","
              "stale=false,algorithm=MD5\r\nWWW-Authenticate:Basic realm=home\r\n\r\n");
    SipChallenge read{};
    read.scheme = SIP_AUTH_BASIC;
    EXPECT_EQ(sipRspGetWWWAuthn(rsp.get(), &read), -1); // only the first entry is read
    ASSERT_EQ(sipRspAddPxyAuthn(rsp.get(), &basic), 0);
    ASSERT_EQ(sipRspGetPxyAuthn(rsp.get(), &read), 0);
    EXPECT_STREQ(read.basic.realm, "home");
    EXPECT_NE(printed(rsp.get()).find("Proxy-Authenticate:Basic realm=home\r\n"), std::string::npos);
}

TEST(SipAuthMessages, HeaderForms) {
    HdrValue pa = parseHdr(SIP_HDR_PROXY_AUTHENTICATE, "Proxy-Authenticate: Digest realm=\"r\", stale");
    ASSERT_NE(pa.value, nullptr);
    EXPECT_EQ(printHdr(SIP_HDR_PROXY_AUTHENTICATE, pa.value),
              "Proxy-Authenticate:Digest realm=\"r\",stale=\r\n");
    HdrValue wa = parseHdr(SIP_HDR_WWW_AUTHENTICATE, "WWW-Authenticate: Digest realm=\"r\", stale");
    EXPECT_EQ(printHdr(SIP_HDR_WWW_AUTHENTICATE, wa.value), "WWW-Authenticate:Digest realm=\"r\",stale\r\n");
    EXPECT_EQ(parseHdr(SIP_HDR_AUTHORIZATION, "Authorization: Digest").value, nullptr);
    // A quoted value keeps its comma.
    HdrValue q = parseHdr(SIP_HDR_AUTHORIZATION, "Authorization: Digest qop=\"auth,auth-int\", nc=1");
    ASSERT_NE(q.value, nullptr);
    EXPECT_EQ(q.as<SipCredHdr>()->paramCount, 2);
}
} // namespace
