// The requests a dialog sends, printed: INVITE, CANCEL, BYE (both sides) and the ACK of a 200; the
// tag rule of From and To; the Call-ID host.
#include "adt/base64.h"
#include "message/sip_party.h"
#include "ua/ua_builders.h"
#include "ua/ua_dlg.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_sdp.h"
#include "ua/ua_tag.h"
#include "ua_fixture.h"

#include <cstring>

namespace {
// Base64 of "sip:alice@10.0.0.2:5060" without its "=".
const char* const kAliceTag = "c2lwOmFsaWNlQDEwLjAuMC4yOjUwNjA";

class UaBuilders : public ::testing::Test {
  protected:
    void SetUp() override {
        mgr = newAliceMgr();
        dlg = uaDlgNew(mgr);
        offer = uaSDPNew(mgr, "10.0.0.2", 9000, 27);
        ASSERT_NE(offer, nullptr);
    }
    void TearDown() override {
        uaSDPFree(offer);
        uaDlgFree(dlg);
        uaMgrFree(mgr);
    }
    // An INVITE built by this side, the start of an outgoing call.
    SipReq* invite() { return uaINVITEMsg(dlg, "sip:bob@10.0.0.9", offer); }

    UaMgr* mgr = nullptr;
    UaDlg* dlg = nullptr;
    SdpSess* offer = nullptr;
};

// Returns the text after the first blank line, or an empty string when the message has no blank
// line.
std::string bodyOf(const std::string& message) {
    size_t at = message.find("\r\n\r\n");
    return at == std::string::npos ? "" : message.substr(at + 4);
}
} // namespace

TEST_F(UaBuilders, InviteCarriesTheOfferAndATaggedFrom) {
    SipReq* req = invite();
    ASSERT_NE(req, nullptr);
    std::string text = printed(req);
    std::cout << text;
    EXPECT_EQ(startLine(text), "INVITE sip:bob@10.0.0.9 SIP/2.0");
    EXPECT_EQ(headerOf(text, "To"), "sip:bob@10.0.0.9");
    // The From tag is the fixed text kAliceTag, which is tied to the manager's URI.
    EXPECT_EQ(headerOf(text, "From"), std::string("sip:alice@10.0.0.2:5060;tag=") + kAliceTag);
    EXPECT_EQ(headerOf(text, "Contact"), "sip:alice@10.0.0.2:5060");
    EXPECT_EQ(headerOf(text, "CSeq"), "1 INVITE");
    EXPECT_EQ(headerOf(text, "Content-Type"), "application/sdp");
    // headerOf reports "(none)" for a header the message lacks, so the INVITE carries no
    // Max-Forwards.
    EXPECT_EQ(headerOf(text, "Max-Forwards"), "(none)");
    std::string callId = headerOf(text, "Call-ID");
    // The Call-ID host comes from the manager's host setting, which is "pc1" for the default
    // newAliceMgr.
    EXPECT_EQ(callId.substr(callId.find('@')), "@pc1");
    std::string body = bodyOf(text);
    EXPECT_EQ(body.rfind("v=0\r\no=alice 2890844526 2890976947 IN IP4 10.0.0.2\r\n", 0), 0u) << body;
    EXPECT_NE(body.find("m=audio 9000 RTP/AVP 0 8 4 18\r\n"), std::string::npos) << body;
    // Content-Length is the offset just past "18\r\n", the end of the m= line. In other words, it
    // counts the body from its start through that line.
    EXPECT_EQ(headerOf(text, "Content-Length"),
              std::to_string(body.find("18\r\n") + 4)); // the description, up to its last line
    EXPECT_EQ(uaMgrGetCmdSeq(mgr), 1);                  // the INVITE does not advance the sequence
    sipReqFree(req);
}

// Two INVITEs from the same dialog share the CSeq and the From tag, since the tag depends only on
// the URI. Each INVITE gets its own Call-ID.
TEST_F(UaBuilders, TwoInvitesShareCSeqAndTagButNotCallId) {
    SipReq* first = invite();
    SipReq* second = invite();
    std::string a = printed(first), b = printed(second);
    EXPECT_EQ(headerOf(a, "CSeq"), headerOf(b, "CSeq"));
    EXPECT_EQ(headerOf(a, "From"), headerOf(b, "From"));
    EXPECT_NE(headerOf(a, "Call-ID"), headerOf(b, "Call-ID"));
    sipReqFree(first);
    sipReqFree(second);
}

TEST_F(UaBuilders, CallIdHostIsNeverEmpty) {
    struct Case {
        const char* host; // null: never set
        const char* expected;
    } cases[] = {{"pc1", "@pc1"}, {"", "@10.0.0.2"}, {nullptr, "@10.0.0.2"}};
    // A host of "pc1" is used as given, while an empty or never-set host falls back to the
    // manager's address 10.0.0.2.
    for (const Case& c : cases) {
        UaMgr* other = newAliceMgr("10.0.0.2", c.host);
        UaDlg* d = uaDlgNew(other);
        SipReq* req = uaINVITEMsg(d, "sip:bob@10.0.0.9", offer);
        ASSERT_NE(req, nullptr) << (c.host ? c.host : "(null)");
        std::string callId = headerOf(printed(req), "Call-ID");
        EXPECT_EQ(callId.substr(callId.find('@')), c.expected);
        sipReqFree(req);
        uaDlgFree(d);
        uaMgrFree(other);
    }
}

TEST_F(UaBuilders, InviteRefusals) {
    EXPECT_EQ(uaINVITEMsg(nullptr, "sip:bob@10.0.0.9", offer), nullptr);
    EXPECT_EQ(uaINVITEMsg(dlg, nullptr, offer), nullptr);
    EXPECT_EQ(uaINVITEMsg(dlg, "sip:bob@10.0.0.9", nullptr), nullptr);
    // A request URI containing CR LF would add a header line of its own, so the builder refuses
    // it.
    EXPECT_EQ(uaINVITEMsg(dlg, "sip:bob@10.0.0.9\r\nX-Added: 1", offer), nullptr);
    UaMgr* noAddr = newAliceMgr(nullptr);
    UaDlg* d = uaDlgNew(noAddr);
    // A manager built without an address cannot fill From or Contact, so the INVITE is refused.
    EXPECT_EQ(uaINVITEMsg(d, "sip:bob@10.0.0.9", offer), nullptr);
    uaDlgFree(d);
    uaMgrFree(noAddr);

    // A description that does not fit the 1024-byte body area.
    SdpSess* big = uaSDPNew(mgr, "10.0.0.2", 9000, 27);
    // 1100 bytes of session information alone exceed the 1024-byte body area.
    std::string info(1100, 'x');
    sdpSessSetTi(big, info.c_str());
    EXPECT_EQ(uaINVITEMsg(dlg, "sip:bob@10.0.0.9", big), nullptr);
    uaSDPFree(big);
}

TEST_F(UaBuilders, CancelCopiesTheInviteAndTheLatestTo) {
    SipReq* inv = invite();
    std::string inviteText = printed(inv);
    SipRsp* ringing = sipRspNewFromTxt(msgText({"SIP/2.0 180 Ringing", "To: <sip:bob@10.0.0.9>;tag=b0b",
                                                "From: sip:alice@10.0.0.2:5060;tag=x", "CSeq: 1 INVITE"})
                                           .c_str());
    // While the dialog is idle, uaCANCELMsg gives null. It only builds once the state is set to
    // UA_STATE_ALERTING below.
    EXPECT_EQ(uaCANCELMsg(dlg, inv, ringing), nullptr); // idle: nothing to cancel

    uaDlgSetState(dlg, UA_STATE_ALERTING);
    SipReq* withTag = uaCANCELMsg(dlg, inv, ringing);
    SipReq* withoutTag = uaCANCELMsg(dlg, inv, nullptr);
    ASSERT_NE(withTag, nullptr);
    ASSERT_NE(withoutTag, nullptr);
    std::string text = printed(withTag);
    std::cout << text;
    EXPECT_EQ(startLine(text), "CANCEL sip:bob@10.0.0.9 SIP/2.0");
    EXPECT_EQ(headerOf(text, "To"), "<sip:bob@10.0.0.9>;tag=b0b");
    EXPECT_EQ(headerOf(text, "From"), headerOf(inviteText, "From"));
    EXPECT_EQ(headerOf(text, "Call-ID"), headerOf(inviteText, "Call-ID"));
    // The CANCEL reuses the INVITE's sequence number 1 with the method CANCEL, and it does not
    // take a new number.
    EXPECT_EQ(headerOf(text, "CSeq"), "1 CANCEL");
    EXPECT_EQ(headerOf(text, "Content-Length"), "0");
    EXPECT_EQ(headerOf(text, "Contact"), "(none)");
    EXPECT_EQ(headerOf(printed(withoutTag), "To"), "sip:bob@10.0.0.9");
    EXPECT_EQ(uaCANCELMsg(dlg, nullptr, ringing), nullptr);
    sipReqFree(withTag);
    sipReqFree(withoutTag);
    sipRspFree(ringing);
    sipReqFree(inv);
}

TEST_F(UaBuilders, ByeOfTheCallingSideFollowsTheCalleesContactAndRoute) {
    SipReq* inv = invite();
    std::string inviteText = printed(inv);
    std::string ok =
        msgText({"SIP/2.0 200 OK", "To: <sip:bob@10.0.0.9>;tag=b0b", "From: " + headerOf(inviteText, "From"),
                 "Call-ID: " + headerOf(inviteText, "Call-ID"), "CSeq: 1 INVITE",
                 "Contact: <sip:bob@10.0.0.9:5070>;line=7;expires=60",
                 "Record-Route: <sip:p1.example;lr>, <sip:p2.example;lr>"});
    // newHandTx builds a client INVITE transaction by hand from the INVITE and the 200. uaDlgAddTx
    // returns 0 when the dialog accepts it.
    ASSERT_EQ(uaDlgAddTx(dlg, newHandTx(TX_CLIENT_INVITE, INVITE, inv, sipRspNewFromTxt(ok.c_str()))), 0);
    uaMgrAddCmdSeq(mgr); // a REGISTER went out in between: BYE takes the next number

    SipReq* bye = uaBYEMsg(dlg);
    ASSERT_NE(bye, nullptr);
    std::string text = printed(bye);
    std::cout << text;
    // The target is the 200's Contact URI, keeping ;line=7, which sits inside the angle brackets.
    // It drops ;expires=60, which sits outside them.
    EXPECT_EQ(startLine(text), "BYE sip:bob@10.0.0.9:5070;line=7 SIP/2.0");
    EXPECT_EQ(headerOf(text, "From"), headerOf(inviteText, "From"));
    EXPECT_EQ(headerOf(text, "To"), "<sip:bob@10.0.0.9>;tag=b0b");
    EXPECT_EQ(headerOf(text, "Call-ID"), headerOf(inviteText, "Call-ID"));
    EXPECT_EQ(headerOf(text, "CSeq"), "3 BYE");
    // On the calling side the Record-Route entries are reversed, p2 before p1. They are joined
    // with a comma and no space.
    EXPECT_EQ(headerOf(text, "Route"), "<sip:p2.example;lr>,<sip:p1.example;lr>");
    EXPECT_EQ(headerOf(text, "Contact"), "(none)");
    EXPECT_EQ(headerOf(text, "Content-Length"), "0");
    EXPECT_EQ(uaMgrGetCmdSeq(mgr), 3);
    sipReqFree(bye);
}

TEST_F(UaBuilders, ByeOfTheCalledSideSwapsTheAddressesAndKeepsTheRouteOrder) {
    std::string incoming =
        msgText({"INVITE sip:alice@10.0.0.2 SIP/2.0", "Via: SIP/2.0/UDP 10.0.0.7;branch=z9hG4bKc",
                 "From: <sip:carol@10.0.0.7>;tag=c4r", "To: <sip:alice@10.0.0.2>", "Call-ID: in-1@10.0.0.7",
                 "CSeq: 41 INVITE", "Contact: <sip:carol@10.0.0.7:5062>",
                 "Record-Route: <sip:p1.example;lr>, <sip:p2.example;lr>"});
    // The 200's To carries its tag as "TAG=a1", and that spelling reappears in the BYE's From.
    std::string ok =
        msgText({"SIP/2.0 200 OK", "From: <sip:carol@10.0.0.7>;tag=c4r", "To: <sip:alice@10.0.0.2>;TAG=a1",
                 "Call-ID: in-1@10.0.0.7", "CSeq: 41 INVITE"});
    uaDlgAddTx(dlg, newHandTx(TX_SERVER_INVITE, INVITE, sipReqNewFromTxt(incoming.c_str()),
                              sipRspNewFromTxt(ok.c_str())));
    SipReq* bye = uaBYEMsg(dlg);
    ASSERT_NE(bye, nullptr);
    std::string text = printed(bye);
    std::cout << text;
    EXPECT_EQ(startLine(text), "BYE sip:carol@10.0.0.7:5062 SIP/2.0");
    // On the called side the parties swap: From is the 200's To and To is the INVITE's From.
    EXPECT_EQ(headerOf(text, "From"), "<sip:alice@10.0.0.2>;TAG=a1");
    EXPECT_EQ(headerOf(text, "To"), "<sip:carol@10.0.0.7>;tag=c4r");
    EXPECT_EQ(headerOf(text, "Call-ID"), "in-1@10.0.0.7");
    // The fresh manager's counter goes from 1 to 2 for this BYE. The incoming CSeq 41 plays no
    // part.
    EXPECT_EQ(headerOf(text, "CSeq"), "2 BYE");
    EXPECT_EQ(headerOf(text, "Contact"), "sip:alice@10.0.0.2:5060");
    // On the called side the Record-Route order is kept as received, unlike the calling side's
    // reversal.
    EXPECT_EQ(headerOf(text, "Route"), "<sip:p1.example;lr>,<sip:p2.example;lr>");
    sipReqFree(bye);
}

TEST_F(UaBuilders, ByeTargetFallsBack) {
    struct Case {
        const char* what;
        const char* inviteContact; // of the called side's INVITE; null: none
        const char* expectedLine;
    } cases[] = {
        {"no Contact: the caller's From", nullptr, "BYE sip:carol@10.0.0.7 SIP/2.0"},
        {"not a SIP URL", "<tel:+4930123>", "BYE sip:carol@10.0.0.7 SIP/2.0"},
    };
    for (const Case& c : cases) {
        UaDlg* d = uaDlgNew(mgr);
        std::string incoming =
            msgText({"INVITE sip:alice@10.0.0.2 SIP/2.0", "From: <sip:carol@10.0.0.7>;tag=c4r",
                     "To: <sip:alice@10.0.0.2>", "Call-ID: in-2@10.0.0.7", "CSeq: 5 INVITE"});
        SipReq* req = sipReqNewFromTxt(incoming.c_str());
        // The Contact header is only added when the case gives one. With none, the target falls
        // back to the caller's From URI.
        if (c.inviteContact)
            sipReqAddHdrFromTxt(req, (std::string("Contact: ") + c.inviteContact + "\r\n").c_str());
        std::string ok =
            msgText({"SIP/2.0 200 OK", "From: <sip:carol@10.0.0.7>;tag=c4r",
                     "To: <sip:alice@10.0.0.2>;tag=a1", "Call-ID: in-2@10.0.0.7", "CSeq: 5 INVITE"});
        uaDlgAddTx(d, newHandTx(TX_SERVER_INVITE, INVITE, req, sipRspNewFromTxt(ok.c_str())));
        SipReq* bye = uaBYEMsg(d);
        ASSERT_NE(bye, nullptr) << c.what;
        EXPECT_EQ(startLine(printed(bye)), c.expectedLine) << c.what;
        sipReqFree(bye);
        uaDlgFree(d);
    }

    // The calling side: a Contact too long for the 255-character target keeps the INVITE's URI.
    SipReq* inv = invite();
    // The prefix is 24 characters and the padding is 260, giving 284 characters, which is over the
    // 255-character target. So the BYE keeps the INVITE's request URI.
    std::string longUri = "sip:bob@10.0.0.9:5070;x=" + std::string(260, 'y');
    std::string ok = msgText(
        {"SIP/2.0 200 OK", "To: <sip:bob@10.0.0.9>;tag=b0b", "CSeq: 1 INVITE", "Contact: <" + longUri + ">"});
    uaDlgAddTx(dlg, newHandTx(TX_CLIENT_INVITE, INVITE, inv, sipRspNewFromTxt(ok.c_str())));
    SipReq* bye = uaBYEMsg(dlg);
    ASSERT_NE(bye, nullptr);
    EXPECT_EQ(startLine(printed(bye)), "BYE sip:bob@10.0.0.9 SIP/2.0");
    sipReqFree(bye);

    UaDlg* empty = uaDlgNew(mgr);
    // A dialog holding no INVITE transaction yields no BYE.
    EXPECT_EQ(uaBYEMsg(empty), nullptr); // no INVITE transaction
    uaDlgFree(empty);
}

TEST_F(UaBuilders, AckOfA200) {
    SipReq* inv = invite();
    std::string ok =
        msgText({"SIP/2.0 200 OK", "To: <sip:bob@10.0.0.9>;tag=b0b", "From: <sip:alice@10.0.0.2:5060>;tag=x",
                 "Call-ID: out-1@pc1", "CSeq: 1 INVITE", "Contact: <sip:bob@10.0.0.9:5070;transport=udp>",
                 "Record-Route: <sip:p1.example;lr>, <sip:p2.example;lr>"});
    SipTx* tx = newHandTx(TX_CLIENT_INVITE, INVITE, inv, sipRspNewFromTxt(ok.c_str()));
    uaDlgAddTx(dlg, tx);
    SipReq* ack = uaACKMsg(dlg, tx);
    ASSERT_NE(ack, nullptr);
    std::string text = printed(ack);
    std::cout << text;
    // The ACK goes to the 200's Contact URI, keeping the URI parameter transport=udp.
    EXPECT_EQ(startLine(text), "ACK sip:bob@10.0.0.9:5070;transport=udp SIP/2.0");
    EXPECT_EQ(headerOf(text, "From"), "<sip:alice@10.0.0.2:5060>;tag=x");
    EXPECT_EQ(headerOf(text, "To"), "<sip:bob@10.0.0.9>;tag=b0b");
    EXPECT_EQ(headerOf(text, "Call-ID"), "out-1@pc1");
    // The ACK keeps the INVITE's sequence number 1 with the method ACK.
    EXPECT_EQ(headerOf(text, "CSeq"), "1 ACK");
    // As for the calling side's BYE, the route is the Record-Route reversed.
    EXPECT_EQ(headerOf(text, "Route"), "<sip:p2.example;lr>,<sip:p1.example;lr>");
    EXPECT_EQ(headerOf(text, "Content-Length"), "0");
    sipReqFree(ack);
    EXPECT_EQ(uaACKMsg(nullptr, tx), nullptr);
    EXPECT_EQ(uaACKMsg(dlg, nullptr), nullptr);
}

TEST(UaTagRule, TagTextAndHeaderCopies) {
    struct Case {
        const char* value;    // From or To value
        const char* expected; // the copy, printed as its parameters
    } cases[] = {
        {"sip:bob@10.0.0.9", ";tag=c2lwOmJvYkAxMC4wLjAuOQ"},
        {"<sip:bob@10.0.0.9>;tag=abc", ";TAG=abc"},
        {"<sip:bob@10.0.0.9>;lr;Tag=1", ";LR;TAG=1"},
        {"<sip:bob@10.0.0.9>;user=phone", ";USER=phone;tag=c2lwOmJvYkAxMC4wLjAuOQ"},
        {"<sip:???@h>", ";tag=c2lwOj8_P0Bo"}, // "/" is not a token character
    };
    for (const Case& c : cases) {
        SipPartyHdr* party = sipPartyHdrNewFromText(c.value);
        ASSERT_NE(party, nullptr) << c.value;
        // uaTagPartyDup copies the header and keeps an existing tag, matched without regard to
        // case, printing that name as TAG. Other parameter names are also printed in upper case in
        // the copy. A tag is appended only when none exists.
        SipPartyHdr* tagged = uaTagPartyDup(party);
        ASSERT_NE(tagged, nullptr) << c.value;
        std::string params;
        // Builds ";name=value" for each parameter and omits "=value" when the value is null, as
        // for LR.
        for (const SipParam* p = tagged->params; p; p = p->next)
            params += std::string(";") + p->name + (p->value ? std::string("=") + p->value : "");
        EXPECT_EQ(params, c.expected) << c.value;
        // The copy's paramCount must agree with the length of its parameter list.
        EXPECT_EQ(tagged->paramCount, sipParamCount(tagged->params));
        sipPartyHdrFree(tagged);
        sipPartyHdrFree(party);
    }

    char out[256];
    // With no URI, uaTagText writes a default text and returns its length, which is 14.
    EXPECT_EQ(uaTagText(nullptr, out, sizeof out), 14);
    EXPECT_STREQ(out, "S0lWX1NJUF9VQQ"); // "KIV_SIP_UA"
    // A long URI: the coder's line breaks and padding are gone.
    std::string longUri = "sip:" + std::string(120, 'a') + "@example.com";
    // The 136-character URI encodes to more than 76 characters.
    ASSERT_GT(uaTagText(longUri.c_str(), out, sizeof out), 76);
    EXPECT_EQ(std::strpbrk(out, "=\r\n/"), nullptr) << out;
    // An output buffer of 20 bytes is too small for the text, so the call returns -1.
    EXPECT_EQ(uaTagText(longUri.c_str(), out, 20), -1); // does not fit: refused
}
