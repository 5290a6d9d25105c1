// Call commands against sipp: the INVITE and CANCEL of a cancelled call and the BYE of a confirmed
// one, checked by the scenarios and printed from sipp's message trace.
#include "peers/sipp.h"
#include "ua/ua_builders.h"
#include "ua/ua_call.h"
#include "ua/ua_dlg_tx.h"
#include "ua/ua_sip_util.h"
#include "ua_lib_fixture.h"

#include <fstream>
#include <sstream>

namespace {
// Starts sipp on the scenario from UA_SCENARIOS and has it write the messages it exchanges to
// messages.log in its home directory, which trace() reads.
std::unique_ptr<peers::Sipp> startSipp(const std::string& scenario) {
    peers::SippOptions options;
    options.scenario = std::string(UA_SCENARIOS) + "/" + scenario;
    options.extra = {"-trace_msg", "-message_file", "messages.log"};
    return peers::Sipp::start(options);
}

// The whole message log as text; an absent file gives an empty string, and the find checks below
// then fail.
std::string trace(peers::Sipp& sipp) {
    std::ifstream in(sipp.peer().home().path() / "messages.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int latestStatus(UaDlg* dlg) {
    SipTx* tx = uaDlgGetInviteTx(dlg);
    return tx && sipTxGetLatestRsp(tx) ? uaRspGetStatus(sipTxGetLatestRsp(tx)) : 0;
}
} // namespace

using UaCallPeer = UaLibFixture;

TEST_F(UaCallPeer, InviteAndCancelReachSipp) {
    auto sipp = startSipp("uas_ring_cancel.xml");
    ASSERT_NE(sipp, nullptr);
    UaDlg* dlg = uaDlgNew(mgr);
    std::string uri = "sip:bob@" + sipp->address();
    ASSERT_EQ(uaDlgDial(dlg, uri.c_str(), offer), 0);
    // On a timeout, the sipp report is printed with the failure.
    ASSERT_TRUE(waitFor([&] { return latestStatus(dlg) == 180; })) << sipp->report();
    ASSERT_EQ(uaDlgCANCEL(dlg), 0);
    // sipp exits with 0 when the scenario passed.
    EXPECT_EQ(sipp->wait(), 0) << sipp->report();
    std::string wire = trace(*sipp);
    std::cout << wire;
    EXPECT_NE(wire.find("INVITE " + uri + " SIP/2.0"), std::string::npos);
    EXPECT_NE(wire.find("CANCEL " + uri + " SIP/2.0"), std::string::npos);
    auto events = eventsSoFar();
    bool cancelReported = false;
    // Other reports, such as one for the 180, may come first, so any CANCEL report with CSeq 1 and
    // no SDP counts.
    for (const UaEvent& e : events)
        cancelReported = cancelReported || (e.state == UA_STATE_CANCEL && e.cseq == 1 && !e.hasSdp);
    EXPECT_TRUE(cancelReported);
}

TEST_F(UaCallPeer, ByeOfAConfirmedCallReachesSipp) {
    auto sipp = startSipp("uas_bye.xml");
    ASSERT_NE(sipp, nullptr);
    std::string uri = "sip:bob@" + sipp->address();
    // The call as this side placed it and sipp answered it (answers are processed elsewhere).
    UaDlg* dlg = uaDlgNew(mgr);
    SipReq* invite = uaINVITEMsg(dlg, uri.c_str(), offer);
    std::string inviteText = printed(invite);
    // A loose-routing URI at sipp's own address; the two Record-Route entries both point there and
    // differ only in their hop parameter.
    std::string hop = "sip:" + sipp->address() + ";lr";
    std::string ok =
        msgText({"SIP/2.0 200 OK", "From: " + headerOf(inviteText, "From"),
                 "To: " + headerOf(inviteText, "To") + ";tag=far1",
                 "Call-ID: " + headerOf(inviteText, "Call-ID"), "CSeq: 1 INVITE", "Contact: <" + uri + ">",
                 "Record-Route: <" + hop + ";hop=b>, <" + hop + ";hop=a>"});
    uaDlgAddTx(dlg, newHandTx(TX_CLIENT_INVITE, INVITE, invite, sipRspNewFromTxt(ok.c_str())));
    // The dialog's Call-ID is set to the INVITE's so that the BYE belongs to the call sipp
    // answered.
    uaDlgSetCallID(dlg, headerOf(inviteText, "Call-ID").c_str());
    dxLstPutTail(uaMgrGetDlgLst(mgr), dlg);
    uaDlgSetState(dlg, UA_STATE_CONNECTED);

    ASSERT_EQ(uaDlgDisconnect(dlg), 0);
    EXPECT_EQ(sipp->wait(), 0) << sipp->report();
    std::string wire = trace(*sipp);
    std::cout << wire;
    // The BYE's request line carries the Contact URI of the 200.
    EXPECT_NE(wire.find("BYE " + uri + " SIP/2.0"), std::string::npos);
    EXPECT_EQ(uaDlgGetState(dlg), UA_STATE_DISCONNECTED);
}
