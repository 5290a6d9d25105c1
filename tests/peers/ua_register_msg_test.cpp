// The REGISTER builder and the request that answers a 401 or 407 challenge, without a network.
#include "cx/cx_md5.h"
#include "message/sip_auth.h"
#include "message/sip_cseq.h"
#include "message/sip_digest.h"
#include "message/sip_rsp.h"
#include "message/sip_via.h"
#include "ua/ua_authz.h"
#include "ua/ua_authz_refused.h"
#include "ua/ua_cfg.h"
#include "ua/ua_dlg.h"
#include "ua/ua_lib.h"
#include "ua/ua_mgr.h"
#include "ua/ua_register.h"
#include "ua/ua_user.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>

namespace {

// Deleters that free the library's requests and responses with its own functions when each test's
// unique_ptr goes out of scope.
struct ReqFree {
    void operator()(SipReq* r) const { sipReqFree(r); }
};
struct RspFree {
    void operator()(SipRsp* r) const { sipRspFree(r); }
};
using Req = std::unique_ptr<SipReq, ReqFree>;
using Rsp = std::unique_ptr<SipRsp, RspFree>;

// Returns the printed request, or an empty string for a null request or a failed print, so has and
// count can take the result of any call under test.
std::string text(SipReq* req) {
    const char* printed = req ? sipReqPrint(req) : nullptr;
    return printed ? printed : "";
}

bool has(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// Counts overlapping matches, because each search restarts one character past the previous hit.
// For example, "aa" occurs 2 times in "aaa".
int count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// Returns -1 when the request has no CSeq header, which makes a comparison fail instead of
// crashing.
int cseqOf(SipReq* req) {
    auto* cseq = static_cast<SipCSeq*>(sipReqGetHdr(req, SIP_HDR_CSEQ));
    return cseq ? cseq->seq : -1;
}

// Builds a response to the REGISTER made by sentRegister: the same Via branch, a Call-ID and CSeq
// 2, plus the challenge header the test supplies. If the parser rejects the text, the Rsp holds
// null.
Rsp challenge(int status, const std::string& header) {
    std::string raw = "SIP/2.0 " + std::to_string(status) +
                      " Challenge\r\nVia:SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bKold\r\n"
                      "Call-ID:c1@localhost\r\nCSeq:2 REGISTER\r\n" +
                      header + "\r\nContent-Length:0\r\n\r\n";
    return Rsp(sipRspNewFromTxt(raw.c_str()));
}

class UaRegisterMsg : public ::testing::Test {
  protected:
    void SetUp() override {
        uaLibInit(nullptr, SipTransportCfg{}); // no callback: only the manager list is made
        mgr_ = uaMgrNew();
        user_ = uaUserNew();
        uaUserSetName(user_, "alice");
        uaUserSetPasswd(user_, "secret");
        uaUserSetRealm(user_, "dorvex.test");
        uaUserSetLocalAddr(user_, "127.0.0.1");
        uaUserSetLocalHost(user_, "localhost");
        uaUserSetExpires(user_, 60);
        UaCfg* cfg = uaCfgNew();
        uaCfgSetRegistrar(cfg, "127.0.0.1");
        uaCfgSetRegistrarPort(cfg, 5070);
        uaCfgSetListenPort(cfg, 5062);
        uaMgrSetUser(mgr_, user_);
        uaMgrSetCfg(mgr_, cfg);
        dlg_ = uaDlgNew(mgr_);
    }
    void TearDown() override {
        uaDlgFree(dlg_);
        uaLibClean();
    }
    // A REGISTER as the transaction layer sent it: with this host's Via on top.
    Req sentRegister() {
        // There is no previous request, so the REGISTER gets a new Call-ID and the next CSeq. A
        // Via is added by hand because uaAuthzMsg is given the request as it went out, and
        // challenge() answers with the same Via.
        Req reg(uaREGmsg(dlg_, nullptr, nullptr, UA_REG_REGISTER));
        EXPECT_NE(reg, nullptr);
        sipReqAddViaHdrTop(reg.get(), "Via:SIP/2.0/UDP 127.0.0.1:5062;branch=z9hG4bKold\r\n");
        return reg;
    }
    // which is 1 to read Authorization; any other value reads Proxy-Authorization. If parsing
    // fails, the test fails, and the credential still returned is the zero-initialised one.
    SipDigestCred authorization(SipReq* req, int which) {
        SipCredential cred{};
        cred.scheme = SIP_AUTH_DIGEST;
        EXPECT_EQ(which == 1 ? sipReqGetAuthz(req, &cred) : sipReqGetPxyAuthz(req, &cred), 0) << text(req);
        return cred.digest;
    }

    UaMgr* mgr_ = nullptr;
    UaUser* user_ = nullptr;
    UaDlg* dlg_ = nullptr;
};

TEST_F(UaRegisterMsg, ContactAndExpiresFollowTheType) {
    const struct {
        int type;
        const char* contact; // null: no Contact line
        const char* expires;
    } cases[] = {
        {UA_REG_REGISTER, "Contact:sip:alice@127.0.0.1:5062\r\n", "Expires:60\r\n"},
        {UA_REG_UNREGISTER_ALL, "Contact:*\r\n", "Expires:0\r\n"},
        {UA_REG_QUERY, nullptr, nullptr},
        {7, nullptr, nullptr}, // an unknown type is logged and sent without them
    };
    // Each uaREGmsg call on this dialog raises the CSeq by one. The test expects the first to
    // carry 2, so the four cases expect 2, 3, 4 and 5.
    int cseq = 2;
    for (const auto& c : cases) {
        Req reg(uaREGmsg(dlg_, nullptr, nullptr, c.type));
        ASSERT_NE(reg, nullptr) << c.type;
        std::string t = text(reg.get());
        EXPECT_TRUE(has(t, "REGISTER sip:127.0.0.1:5070 SIP/2.0\r\n")) << t;
        EXPECT_TRUE(has(t, "From:sip:alice@127.0.0.1:5062\r\n")) << t; // no tag on a REGISTER
        EXPECT_TRUE(has(t, "To:sip:alice@127.0.0.1:5062\r\n")) << t;
        EXPECT_TRUE(has(t, "CSeq:" + std::to_string(cseq++) + " REGISTER\r\n")) << t;
        EXPECT_TRUE(has(t, "Content-Length:0\r\n")) << t;
        // Presence is checked both ways: a case with a null entry must not carry that header at
        // all.
        EXPECT_EQ(has(t, "Contact:"), c.contact != nullptr) << t;
        EXPECT_EQ(has(t, "Expires:"), c.expires != nullptr) << t;
        if (c.contact) {
            EXPECT_TRUE(has(t, c.contact)) << t;
        }
        if (c.expires) {
            EXPECT_TRUE(has(t, c.expires)) << t;
        }
    }
}

TEST_F(UaRegisterMsg, ARefreshKeepsTheCallIdAndRaisesThePreviousCSeq) {
    Req first(uaREGmsg(dlg_, nullptr, nullptr, UA_REG_REGISTER));
    ASSERT_NE(first, nullptr);
    // Read after the first request so the test can show that building the refresh leaves the
    // manager's command sequence unchanged.
    int cmdSeq = uaMgrGetCmdSeq(mgr_);
    // Without a previous REGISTER the local host is needed for a new Call-ID; with one it is not.
    uaUserSetLocalHost(user_, nullptr);
    EXPECT_EQ(uaREGmsg(dlg_, nullptr, nullptr, UA_REG_REGISTER), nullptr);
    // Given the previous REGISTER, the refresh reuses its Call-ID even without a local host, and
    // takes that request's CSeq (2) plus one, hence CSeq 3.
    Req refresh(uaREGmsg(dlg_, nullptr, first.get(), UA_REG_REGISTER));
    ASSERT_NE(refresh, nullptr);
    EXPECT_STREQ(static_cast<const char*>(sipReqGetHdr(refresh.get(), SIP_HDR_CALL_ID)),
                 static_cast<const char*>(sipReqGetHdr(first.get(), SIP_HDR_CALL_ID)));
    EXPECT_TRUE(has(text(refresh.get()), "CSeq:3 REGISTER\r\n"));
    EXPECT_EQ(uaMgrGetCmdSeq(mgr_), cmdSeq);
}

TEST_F(UaRegisterMsg, NoRequestWithoutRegistrarOrManager) {
    // Clearing the registrar alone is enough to stop the builder, as is a null dialog on the next
    // line.
    uaCfgSetRegistrar(uaMgrGetCfg(mgr_), nullptr);
    EXPECT_EQ(uaREGmsg(dlg_, nullptr, nullptr, UA_REG_REGISTER), nullptr);
    EXPECT_EQ(uaREGmsg(nullptr, nullptr, nullptr, UA_REG_REGISTER), nullptr);
    // The command refuses before anything is sent and keeps no registration dialog.
    EXPECT_EQ(uaMgrRegister(mgr_, UA_REG_REGISTER), UA_REQ_FAILED);
    EXPECT_EQ(uaMgrGetRegDlg(mgr_), nullptr);
}

// The answer carries the digest values the registrar needs, computed as RFC 2617 says.
TEST_F(UaRegisterMsg, AnswersA401WithDigestCredentials) {
    const struct {
        const char* offer;
        bool qop; // answered with qop "auth"
    } cases[] = {
        {"WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"abc\", qop=\"auth,auth-int\", "
         "opaque=\"op\", "
         "algorithm=MD5",
         true},
        {"WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"abc\", qop=\"auth-int\"", true},
        {"WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"abc\"", false},
    };
    // Saved from the first case so that the later cases can check the client nonce stays the same
    // for every answer.
    std::string cnonce;
    for (const auto& c : cases) {
        Req reg = sentRegister();
        Rsp rsp = challenge(401, c.offer);
        Req retry(uaAuthzMsg(dlg_, nullptr, reg.get(), rsp.get()));
        ASSERT_NE(retry, nullptr) << c.offer;
        std::string t = text(retry.get());
        // The challenged request's Via is not copied into the retry.
        EXPECT_EQ(count(t, "Via:"), 0) << t; // the transaction layer adds the one Via
        // The retry keeps the dialog going with the challenged request's CSeq plus one, here 2
        // then 3.
        EXPECT_EQ(cseqOf(retry.get()), cseqOf(reg.get()) + 1) << t;
        EXPECT_TRUE(has(t, " REGISTER\r\n")) << t;
        EXPECT_EQ(count(t, "Authorization:"), 1) << t;

        SipDigestCred d = authorization(retry.get(), 1);
        EXPECT_STREQ(d.username, "alice");
        EXPECT_STREQ(d.realm, "dorvex.test");
        EXPECT_STREQ(d.nonce, "abc");
        EXPECT_STREQ(d.uri, "sip:127.0.0.1:5070");
        EXPECT_STREQ(d.nc, "00000001");
        EXPECT_TRUE(std::regex_match(d.cnonce, std::regex("[0-9a-f]{8}"))) << d.cnonce;
        if (cnonce.empty()) cnonce = d.cnonce;
        EXPECT_EQ(cnonce, d.cnonce); // the same client nonce for every request
        // With qop the expected response hashes HA1, the nonce, nc, cnonce, auth and HA2; without
        // qop it hashes only HA1, the nonce and HA2.
        std::string ha1 = cxMd5Hex("alice:dorvex.test:secret");
        std::string ha2 = cxMd5Hex("REGISTER:sip:127.0.0.1:5070");
        std::string expected = c.qop ? cxMd5Hex(ha1 + ":abc:00000001:" + cnonce + ":auth:" + ha2)
                                     : cxMd5Hex(ha1 + ":abc:" + ha2);
        EXPECT_EQ(d.response, expected) << c.offer;
        EXPECT_EQ(std::string(d.qop), c.qop ? "auth" : "") << c.offer;
        EXPECT_EQ((d.flags & SIP_DIGEST_CRED_QOP) != 0, c.qop);
        // Only the first offer carries opaque and algorithm, and both must be echoed back
        // unchanged.
        if (has(c.offer, "opaque")) {
            EXPECT_STREQ(d.opaque, "op");
            EXPECT_STREQ(d.algorithm, "MD5");
        }
    }
}

TEST_F(UaRegisterMsg, ChoosesTheCredentialOfTheChallengedRealm) {
    // A second credential, for realm Office. The cases show that realms match without regard to
    // case (DORVEX.test, office), and that an unknown realm yields no request.
    uaUserAddAuthz(user_, uaAuthzNew("Office", "bob", "pw"));
    const struct {
        const char* realm;
        const char* user; // null: no credential, no request
    } cases[] = {{"DORVEX.test", "alice"}, {"office", "bob"}, {"elsewhere", nullptr}};
    for (const auto& c : cases) {
        Req reg = sentRegister();
        Rsp rsp =
            challenge(401, std::string("WWW-Authenticate:Digest realm=\"") + c.realm + "\", nonce=\"n\"");
        Req retry(uaAuthzMsg(dlg_, nullptr, reg.get(), rsp.get()));
        if (!c.user) {
            EXPECT_EQ(retry, nullptr) << c.realm;
            continue;
        }
        ASSERT_NE(retry, nullptr) << c.realm;
        EXPECT_STREQ(authorization(retry.get(), 1).username, c.user);
    }
}

// A server that refuses the credentials it was given answers with a fresh challenge: it is not
// answered again, unless it says the nonce went stale; then the new credentials replace the old.
TEST_F(UaRegisterMsg, RefusedCredentialsAreNotSentAgainUnlessStale) {
    // reg carried no credentials, so the 401 to it is not a refusal and is answered.
    Req reg = sentRegister();
    Rsp first = challenge(401, "WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"one\"");
    Req retry(uaAuthzMsg(dlg_, nullptr, reg.get(), first.get()));
    ASSERT_NE(retry, nullptr);
    EXPECT_FALSE(uaAuthzRefusedAgain(reg.get(), first.get()));

    // The challenge to retry, which did carry credentials, has no stale flag and is a refusal, so
    // uaAuthzMsg returns null.
    Rsp refused = challenge(401, "WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"two\"");
    EXPECT_TRUE(uaAuthzRefusedAgain(retry.get(), refused.get()));
    EXPECT_EQ(uaAuthzMsg(dlg_, nullptr, retry.get(), refused.get()), nullptr);

    // With stale=true the same request is answered again: the single Authorization now holds nonce
    // two, and the CSeq goes from retry's 3 to 4.
    Rsp stale = challenge(401, "WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"two\", stale=true");
    EXPECT_FALSE(uaAuthzRefusedAgain(retry.get(), stale.get()));
    Req again(uaAuthzMsg(dlg_, nullptr, retry.get(), stale.get()));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(count(text(again.get()), "Authorization:"), 1) << text(again.get());
    EXPECT_STREQ(authorization(again.get(), 1).nonce, "two");
    EXPECT_TRUE(has(text(again.get()), "CSeq:4 REGISTER\r\n"));
}

// A 407 adds Proxy-Authorization behind the credentials the request already carried for another
// realm, and the retried request is an INVITE.
TEST_F(UaRegisterMsg, Answers407WithProxyCredentialsKeepingOthers) {
    Req reg = sentRegister();
    Rsp www = challenge(401, "WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"one\"");
    Req withAuthz(uaAuthzMsg(dlg_, nullptr, reg.get(), www.get()));
    ASSERT_NE(withAuthz, nullptr);
    // Added after the 401 was answered, so the 407's realm proxy.test selects this credential
    // while the Authorization for dorvex.test stays in the request.
    uaUserAddAuthz(user_, uaAuthzNew("proxy.test", "alice-p", "pw"));
    Rsp pxy = challenge(407, "Proxy-Authenticate:Digest realm=\"proxy.test\", nonce=\"p1\", qop=\"auth\"");
    Req retry(uaAuthzMsg(dlg_, nullptr, withAuthz.get(), pxy.get()));
    ASSERT_NE(retry, nullptr);
    std::string t = text(retry.get());
    // Matching "\r\nAuthorization:" keeps the Proxy-Authorization line out of this count.
    EXPECT_EQ(count(t, "\r\nAuthorization:"), 1) << t;
    EXPECT_EQ(count(t, "Proxy-Authorization:"), 1) << t;
    EXPECT_TRUE(has(t, "CSeq:4 INVITE\r\n")) << t;
    EXPECT_STREQ(authorization(retry.get(), 2).username, "alice-p");
}

// A 403 carrying a WWW-Authenticate header and a 401 without any challenge header are both left
// unanswered.
TEST_F(UaRegisterMsg, NoAnswerForOtherStatusesOrValuesTooLong) {
    Req reg = sentRegister();
    Rsp notChallenge = challenge(403, "WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"n\"");
    EXPECT_EQ(uaAuthzMsg(dlg_, nullptr, reg.get(), notChallenge.get()), nullptr);
    Rsp noHeader = challenge(401, "Server:test");
    EXPECT_EQ(uaAuthzMsg(dlg_, nullptr, reg.get(), noHeader.get()), nullptr);
    // A user name longer than the credential's field is refused, not cut.
    uaUserSetName(user_, std::string(64, 'a').c_str());
    Rsp rsp = challenge(401, "WWW-Authenticate:Digest realm=\"dorvex.test\", nonce=\"n\"");
    EXPECT_EQ(uaAuthzMsg(dlg_, nullptr, reg.get(), rsp.get()), nullptr);
    uaUserSetName(user_, std::string(63, 'a').c_str());
    // The same 401 is answered here after being refused above with the longer name, so that
    // refusal did not depend on anything in the response.
    Req fits(uaAuthzMsg(dlg_, nullptr, reg.get(), rsp.get()));
    EXPECT_NE(fits, nullptr);
}

} // namespace
