// Call commands with the library running on loopback; a bare UDP socket plays the far end, so what
// the commands put on the wire is read exactly.
#include "ua/ua_builders.h"
#include "ua/ua_call.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_records.h"
#include "ua/ua_sip_util.h"
#include "ua_lib_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A UDP socket on 127.0.0.1 that reads datagrams and answers them.
class FarEnd {
  public:
    FarEnd() : port_(peers::freePort()) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    ~FarEnd() { close(fd_); }

    int port() const { return port_; }
    std::string uri() const { return "sip:bob@127.0.0.1:" + std::to_string(port_); }

    // The next datagram (its sender kept for the answer), or "" after the limit.
    std::string receive(int limitMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        // Any poll result other than one ready descriptor, whether a timeout (0) or an error (-1),
        // gives the empty string, which callers treat as nothing received.
        if (poll(&p, 1, limitMs) != 1) return "";
        char buffer[4096];
        // recvfrom overwrites length with the size of the sender's address, so it is reset before
        // each read.
        socklen_t length = sizeof from_;
        // from_ is replaced by each datagram's sender, so answer() replies to whoever sent the
        // latest datagram; a datagram over 4096 bytes is cut to the buffer.
        ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from_), &length);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
    }
    // The next datagram whose start line begins with method.
    std::string receive(const std::string& method) {
        // Datagrams with another start line, such as responses or other requests, are dropped;
        // each receive() waits up to 5000 ms afresh, so the loop ends on a match or at the first
        // silent five seconds.
        for (std::string text = receive(); !text.empty(); text = receive())
            if (text.rfind(method + " ", 0) == 0) return text;
        return "";
    }

    // Answers request with status; a To tag is added.
    void answer(const std::string& request, const std::string& status) {
        // Copies the first Via, From, To, Call-ID and CSeq of the request through headerOf, so a
        // header the request lacks comes out as "(none)"; the far1 tag on To is what the CANCEL
        // and BYE tests expect to see again.
        std::string text = "SIP/2.0 " + status + "\r\nVia: " + headerOf(request, "Via") +
                           "\r\nFrom: " + headerOf(request, "From") + "\r\nTo: " + headerOf(request, "To") +
                           ";tag=far1\r\nCall-ID: " + headerOf(request, "Call-ID") +
                           "\r\nCSeq: " + headerOf(request, "CSeq") + "\r\nContent-Length: 0\r\n\r\n";
        sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&from_), sizeof from_);
    }

  private:
    int port_;
    int fd_ = -1;
    sockaddr_in from_{};
};

// Status of the latest response on the dialog's INVITE transaction, or 0 when there is no such
// transaction or no response yet; it is polled through waitFor, which holds the stack lock.
int latestStatus(UaDlg* dlg) {
    SipTx* tx = uaDlgGetInviteTx(dlg);
    return tx && sipTxGetLatestRsp(tx) ? uaRspGetStatus(sipTxGetLatestRsp(tx)) : 0;
}

std::string branchOf(const std::string& message) {
    std::string via = headerOf(message, "Via");
    size_t at = via.find("branch=");
    return at == std::string::npos ? "" : via.substr(at + 7, via.find(';', at) - at - 7);
}
} // namespace

using UaCallNet = UaLibFixture;

TEST_F(UaCallNet, DialSendsTheInviteAndReportsDialing) {
    FarEnd bob;
    UaDlg* dlg = uaDlgNew(mgr);
    // The request is read off bob's socket rather than from the library, so what is checked is
    // exactly what went on the wire.
    ASSERT_EQ(uaDlgDial(dlg, bob.uri().c_str(), offer), 0);
    std::string invite = bob.receive("INVITE");
    ASSERT_FALSE(invite.empty());
    std::cout << invite;
    EXPECT_EQ(startLine(invite), "INVITE " + bob.uri() + " SIP/2.0");
    EXPECT_EQ(headerOf(invite, "CSeq"), "1 INVITE");
    // The Contact is built from alice's name and the listen port the fixture put into the
    // configuration.
    EXPECT_EQ(headerOf(invite, "Contact"), "sip:alice@127.0.0.1:" + std::to_string(port));

    auto events = eventsSoFar();
    // Exactly one report: the dialing state, with CSeq 1, SDP from the offer and the same Call-ID
    // as on the wire.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, UA_MSG_CALL_STATE);
    EXPECT_EQ(events[0].state, UA_STATE_DIALING);
    EXPECT_EQ(events[0].cseq, 1);
    EXPECT_EQ(events[0].hasSdp, 1);
    EXPECT_EQ(events[0].callId, headerOf(invite, "Call-ID"));
    EXPECT_EQ(events[0].dlg, dlg);
    // Dial lists the dialog in the manager itself; the test never adds it.
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 1);
    EXPECT_EQ(uaMgrGetDlgState(mgr, dlg), UA_STATE_DIALING);
    EXPECT_STREQ(uaDlgGetCallID(dlg), headerOf(invite, "Call-ID").c_str());

    // A second call before any BYE or REGISTER: same CSeq number, another Call-ID.
    UaDlg* second = uaDlgNew(mgr);
    ASSERT_EQ(uaDlgDial(second, bob.uri().c_str(), offer), 0);
    std::string again = bob.receive("INVITE");
    EXPECT_EQ(headerOf(again, "CSeq"), "1 INVITE");
    EXPECT_NE(headerOf(again, "Call-ID"), headerOf(invite, "Call-ID"));
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 2);
}

TEST_F(UaCallNet, DialRefusals) {
    UaDlg* noMgr = uaDlgNew(mgr);
    noMgr->mgr = nullptr;
    UaDlg* noUser = uaDlgNew(mgr);
    UaDlg* noUri = uaDlgNew(mgr);
    // A manager with a user but no configuration; uaDlgNew needs only the user's name, so noCfg is
    // made and Dial then fails on the configuration.
    UaMgr* cfgless = uaMgrNew();
    UaUser* user = uaUserNew();
    uaUserSetName(user, "carol");
    uaMgrSetUser(cfgless, user);
    UaDlg* noCfg = uaDlgNew(cfgless);

    EXPECT_EQ(uaDlgDial(nullptr, "sip:bob@127.0.0.1", offer), UA_DLG_NULL);
    EXPECT_EQ(uaDlgDial(noMgr, "sip:bob@127.0.0.1", offer), UA_MGR_NULL);
    EXPECT_EQ(uaDlgDial(noCfg, "sip:bob@127.0.0.1", offer), UA_CFG_NULL);
    // A null URI fails when the request is built and leaves the dialog idle.
    EXPECT_EQ(uaDlgDial(noUri, nullptr, offer), UA_REQ_FAILED);
    EXPECT_EQ(uaDlgGetState(noUri), UA_STATE_IDLE);
    // The user is deleted after noUser was made, so the dialog exists but Dial finds no user.
    uaMgrDelUser(mgr);
    EXPECT_EQ(uaDlgDial(noUser, "sip:bob@127.0.0.1", offer), UA_USER_NULL);
    // Refused dials report nothing and list no dialog.
    EXPECT_TRUE(eventsSoFar().empty());
    EXPECT_EQ(uaMgrGetDlgCount(mgr), 0);

    // None of these dialogs was listed, so the test frees them itself.
    uaDlgFree(noMgr);
    uaDlgFree(noUser);
    uaDlgFree(noUri);
    uaDlgFree(noCfg);
    uaMgrFree(cfgless);
}

TEST_F(UaCallNet, CancelSharesTheInviteBranchAndKeepsTheCalleesTag) {
    FarEnd bob;
    UaDlg* dlg = uaDlgNew(mgr);
    ASSERT_EQ(uaDlgDial(dlg, bob.uri().c_str(), offer), 0);
    std::string invite = bob.receive("INVITE");
    bob.answer(invite, "180 Ringing");
    // Waits until the INVITE transaction holds the 180, so the CANCEL goes out while the call
    // rings.
    ASSERT_TRUE(waitFor([&] { return latestStatus(dlg) == 180; }));
    // The 180 may have been reported already (alerting); the CANCEL adds exactly one report.
    size_t before = eventsSoFar().size();

    ASSERT_EQ(uaDlgCANCEL(dlg), 0);
    std::string cancel = bob.receive("CANCEL");
    ASSERT_FALSE(cancel.empty());
    std::cout << cancel;
    EXPECT_EQ(startLine(cancel), "CANCEL " + bob.uri() + " SIP/2.0");
    // CANCEL reuses the INVITE's Via branch, which is how the far end matches it to the INVITE.
    EXPECT_EQ(branchOf(cancel), branchOf(invite));
    // To carries the far1 tag learned from the 180.
    EXPECT_EQ(headerOf(cancel, "To"), headerOf(invite, "To") + ";tag=far1");
    EXPECT_EQ(headerOf(cancel, "From"), headerOf(invite, "From"));
    EXPECT_EQ(headerOf(cancel, "Call-ID"), headerOf(invite, "Call-ID"));
    EXPECT_EQ(headerOf(cancel, "CSeq"), "1 CANCEL");
    EXPECT_EQ(headerOf(cancel, "Content-Length"), "0");

    auto events = eventsSoFar();
    ASSERT_EQ(events.size(), before + 1);
    EXPECT_EQ(events.back().state, UA_STATE_CANCEL);
    EXPECT_EQ(events.back().cseq, 1);
    EXPECT_EQ(events.back().hasSdp, 0);
    EXPECT_EQ(uaDlgGetState(dlg), UA_STATE_CANCEL);
    // The CANCEL is a second transaction held by the dialog next to the INVITE.
    EXPECT_EQ(uaDlgGetTxCount(dlg), 2);
    // Once in the CANCEL state, the dialog refuses another CANCEL.
    EXPECT_EQ(uaDlgCANCEL(dlg), UA_DLG_WRONG_STATE);
    EXPECT_EQ(uaDlgCANCEL(nullptr), UA_DLG_NULL);
}

TEST_F(UaCallNet, CancelAfterTheFinalResponseSendsNothing) {
    FarEnd bob;
    UaDlg* dlg = uaDlgNew(mgr);
    ASSERT_EQ(uaDlgDial(dlg, bob.uri().c_str(), offer), 0);
    bob.answer(bob.receive("INVITE"), "486 Busy Here");
    // The library acknowledges the non-2xx final response itself.
    ASSERT_FALSE(bob.receive("ACK").empty());
    ASSERT_TRUE(waitFor([&] { return sipTxGetState(uaDlgGetInviteTx(dlg)) == TX_STATE_COMPLETED; }));
    // Whatever the 486 was reported as, a dialog still ringing here has nothing left to cancel.
    uaDlgSetState(dlg, UA_STATE_ALERTING);
    size_t before = eventsSoFar().size();

    // With a final response already on the INVITE, CANCEL returns 0 yet adds no transaction, keeps
    // the state and reports nothing.
    EXPECT_EQ(uaDlgCANCEL(dlg), 0);
    EXPECT_EQ(uaDlgGetState(dlg), UA_STATE_ALERTING);
    EXPECT_EQ(uaDlgGetTxCount(dlg), 1);
    EXPECT_EQ(eventsSoFar().size(), before);
}

TEST_F(UaCallNet, DisconnectSendsTheByeWithoutReporting) {
    FarEnd bob;
    UaDlg* dlg = uaDlgNew(mgr);
    // A call this side placed and the far end answered (the answer's processing is not ours here).
    SipReq* invite = uaINVITEMsg(dlg, bob.uri().c_str(), offer);
    std::string inviteText = printed(invite);
    // A 200 with tag far1 and bob's Contact gives the dialog a confirmed INVITE without the
    // library processing an answer; the BYE is sent to that Contact.
    std::string ok = msgText({"SIP/2.0 200 OK", "From: " + headerOf(inviteText, "From"),
                              "To: " + headerOf(inviteText, "To") + ";tag=far1",
                              "Call-ID: " + headerOf(inviteText, "Call-ID"), "CSeq: 1 INVITE",
                              "Contact: <" + bob.uri() + ">"});
    // The hand-made transaction is already terminated, so the dialog frees it along with itself.
    uaDlgAddTx(dlg, newHandTx(TX_CLIENT_INVITE, INVITE, invite, sipRspNewFromTxt(ok.c_str())));
    // Listed so that uaLibClean frees the dialog at teardown.
    dxLstPutTail(uaMgrGetDlgLst(mgr), dlg);

    uaDlgSetState(dlg, UA_STATE_ALERTING);
    // In the alerting state Disconnect is refused.
    EXPECT_EQ(uaDlgDisconnect(dlg), UA_DLG_WRONG_STATE);
    uaDlgSetState(dlg, UA_STATE_CONNECTED);
    ASSERT_EQ(uaDlgDisconnect(dlg), 0);
    std::string bye = bob.receive("BYE");
    ASSERT_FALSE(bye.empty());
    std::cout << bye;
    EXPECT_EQ(startLine(bye), "BYE " + bob.uri() + " SIP/2.0");
    EXPECT_EQ(headerOf(bye, "To"), headerOf(inviteText, "To") + ";tag=far1");
    // The BYE takes the next CSeq after the INVITE's 1.
    EXPECT_EQ(headerOf(bye, "CSeq"), "2 BYE");
    EXPECT_EQ(uaDlgGetState(dlg), UA_STATE_DISCONNECTED);
    // Disconnect moves the dialog to disconnected without posting any report to the callback.
    EXPECT_TRUE(eventsSoFar().empty());
}
