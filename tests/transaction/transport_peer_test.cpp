// The transport against sipp over UDP and TCP: requests and responses sipp sends arrive parsed, and
// what we send back satisfies sipp's scenario.
#include "peers/sipp.h"
#include "transaction/sip_branch.h"
#include "transaction/sip_send.h"
#include "transaction/sip_tx_local.h"
#include "transport_fixture.h"
#include "tx_fixture.h"

#include <cctype>

namespace transport_test {
namespace {

// The first line of text whose header name is name (any letter case), CR LF included, or "".
std::string headerLine(const std::string& text, const std::string& name) {
    // Walks the text one CR LF-terminated line at a time, so a last line without CR LF is never
    // examined. Lines without a colon are skipped.
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string found = line.substr(0, colon);
            // Spaces before the colon are trimmed. For example, "call-id : x" yields "call-id",
            // which matches "Call-ID" case-insensitively.
            while (!found.empty() && found.back() == ' ')
                found.pop_back();
            if (found.size() == name.size() &&
                std::equal(found.begin(), found.end(), name.begin(),
                           [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
                return line + "\r\n";
        }
        // The 2 skips the CR LF just found.
        at = end + 2;
    }
    return "";
}

// A 200 for the request text, built from its own header lines.
std::string okFor(const std::string& requestText) {
    // Copies Via, From, To, Call-ID and CSeq from the request in that order, adding no To tag. A
    // header missing from the request adds "" and is simply absent.
    std::string text = "SIP/2.0 200 OK\r\n";
    for (const char* name : {"Via", "From", "To", "Call-ID", "CSeq"})
        text += headerLine(requestText, name);
    return text + "Content-Length: 0\r\n\r\n";
}

// The parameter is sipp's transport option. Only "t1" selects TCP; any other value, here "u1",
// means UDP.
class TransportPeerTest : public TransportTest, public testing::WithParamInterface<const char*> {
  protected:
    bool tcp() const { return std::string(GetParam()) == "t1"; }
    // Deliveries are recorded in order, so this is the earliest one of that event that carries a
    // parsed message.
    const Delivery* firstMessage(int event) const {
        for (const Delivery& d : recorder.deliveries)
            if (d.event == event && d.msg) return &d;
        return nullptr;
    }
    // Pumps until sipp has ended; its exit status.
    int finish(peers::Sipp& sipp) {
        // Gives sipp up to 20 seconds to end while our side keeps dispatching. Its exit status is
        // then collected within 1 second.
        EXPECT_TRUE(pumpUntil([&] { return !sipp.peer().running(); }, std::chrono::seconds(20)));
        return sipp.wait(std::chrono::seconds(1));
    }
};

TEST_P(TransportPeerTest, RequestFromSippArrivesParsedAndOurAnswerReachesIt) {
    start(peers::freePort());
    peers::SippOptions options;
    options.scenario = std::string(DORVEX_PEER_SCENARIOS) + "/options_to_uas.xml";
    // Setting remote makes sipp the client, sending its OPTIONS to our port.
    options.remote = "127.0.0.1:" + std::to_string(port_);
    options.transport = GetParam();
    auto sipp = peers::Sipp::start(options);
    ASSERT_NE(sipp, nullptr);

    // The int{} braces give both branches of ?: the same type.
    const int event = tcp() ? int{SIP_TCP_MESSAGE} : int{SIP_UDP_MESSAGE};
    ASSERT_TRUE(pumpUntil([&] { return firstMessage(event) != nullptr; })) << sipp->report();
    const Delivery& got = *firstMessage(event);
    ASSERT_EQ(got.kind, SIP_MSG_REQUEST);
    EXPECT_EQ(sipReqGetReqLine(got.req())->method, OPTIONS);
    EXPECT_STREQ(sipReqGetReqLine(got.req())->requestURI,
                 ("sip:dorvex@127.0.0.1:" + std::to_string(port_)).c_str());
    ASSERT_NE(sipReqGetBody(got.req()), nullptr);
    // Only the first 12 characters are compared, so any line ending sipp adds after the text does
    // not matter.
    EXPECT_EQ(std::string(sipReqGetBody(got.req())->text).substr(0, 12), "hello dorvex");
    EXPECT_NE(sipReqGetHdr(got.req(), SIP_HDR_CALL_ID), nullptr);

    const std::string ok = okFor(got.text);
    if (tcp()) {
        // Over TCP exactly one connection was accepted. The 200 is written back on the connection
        // the request arrived on.
        EXPECT_EQ(recorder.count(SIP_TCP_ACCEPTED, true), 1);
        EXPECT_EQ(sipTCPSendTxt(got.conn, ok.c_str()), static_cast<int>(ok.size()));
    } else {
        // Over UDP the 200 goes to the endpoint's remote address and port, which the test relies
        // on being where sipp's request came from.
        EXPECT_EQ(sipUDPSendTxt(endpoint, ok.c_str(), sipUDPGetRaddr(endpoint), sipUDPGetRport(endpoint)),
                  static_cast<int>(ok.size()));
    }
    // Exit status 0 means sipp's scenario was satisfied. The report is printed on failure.
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    if (tcp()) {
        // sipp's exit closes its connection; nothing else is reported.
        EXPECT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_SERVER_CLOSED, true) == 1; }));
    }
}

TEST_P(TransportPeerTest, ResponseFromSippArrivesParsed) {
    start(peers::freePort());
    peers::SippOptions options;
    // Without remote, sipp waits as the server, and the request is sent to sipp->port().
    options.scenario = std::string(DORVEX_PEER_SCENARIOS) + "/answer_200.xml";
    options.transport = GetParam();
    auto sipp = peers::Sipp::start(options);
    ASSERT_NE(sipp, nullptr);

    const std::string transport = tcp() ? "TCP" : "UDP";
    // The Via names our port and the same transport, so sipp's 200 comes back to us.
    const std::string options_ = "OPTIONS sip:sipp@127.0.0.1:" + std::to_string(sipp->port()) +
                                 " SIP/2.0\r\n"
                                 "Via: SIP/2.0/" +
                                 transport + " 127.0.0.1:" + std::to_string(port_) +
                                 ";branch=z9hG4bK0123456789\r\n"
                                 "From: <sip:dorvex@127.0.0.1>;tag=42\r\n"
                                 "To: <sip:sipp@127.0.0.1>\r\n"
                                 "Call-ID: peer-response@127.0.0.1\r\n"
                                 "CSeq: 7 OPTIONS\r\n"
                                 "Max-Forwards: 70\r\n"
                                 "Content-Length: 0\r\n\r\n";
    SipTCP* conn = nullptr;
    if (tcp()) {
        conn = sipTCPNew();
        ASSERT_EQ(sipTCPConnect(conn, "127.0.0.1", static_cast<uint16_t>(sipp->port())), 0);
        EXPECT_EQ(sipTCPSendTxt(conn, options_.c_str()), static_cast<int>(options_.size()));
    } else {
        EXPECT_GT(sipUDPSendTxt(endpoint, options_.c_str(), "127.0.0.1", static_cast<uint16_t>(sipp->port())),
                  0);
    }
    const int event = tcp() ? int{SIP_TCP_MESSAGE} : int{SIP_UDP_MESSAGE};
    ASSERT_TRUE(pumpUntil([&] { return firstMessage(event) != nullptr; })) << sipp->report();
    const Delivery& got = *firstMessage(event);
    ASSERT_EQ(got.kind, SIP_MSG_RESPONSE);
    EXPECT_STREQ(sipRspGetStatusLine(got.rsp())->statusCode, "200");
    EXPECT_STREQ(static_cast<const char*>(sipRspGetHdr(got.rsp(), SIP_HDR_CALL_ID)),
                 "peer-response@127.0.0.1");
    if (tcp()) {
        EXPECT_EQ(got.conn, conn);
    }
    EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    if (tcp()) {
        // sipp's exit closes the connection we opened: reported as an outgoing connection's close.
        EXPECT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_CLIENT_CLOSED, true) == 1; }));
    }
}

// A request sent as a client transaction sends it (strict routes prepared, branch, our Via, next hop)
// reaches sipp, which checks our Via and echoes the Request-URI and Route it saw.
TEST_P(TransportPeerTest, SentRequestCarriesOurViaAndItsRoute) {
    start(peers::freePort());
    // Gives the sending code our address, port and endpoint so FillVia can write our Via. It is
    // undone by sipTxClearLocal after the loop.
    sipTxSetLocal("127.0.0.1", static_cast<uint16_t>(port_), endpoint);
    const std::string transport = tcp() ? "TCP" : "UDP";
    const std::string param = tcp() ? ";transport=tcp" : "";
    for (const bool loose : {true, false}) {
        SCOPED_TRACE(loose ? "loose route" : "strict route");
        // Cleared each iteration so firstMessage finds only this round's response.
        recorder.clear();
        peers::SippOptions options;
        options.scenario = std::string(DORVEX_PEER_SCENARIOS) + "/check_and_echo.xml";
        options.transport = GetParam();
        auto sipp = peers::Sipp::start(options);
        ASSERT_NE(sipp, nullptr);

        const std::string router =
            "sip:127.0.0.1:" + std::to_string(sipp->port()) + param + (loose ? ";lr" : "");
        // Port 9 is never contacted. The request goes to the router as the next hop.
        const std::string target = "sip:final@127.0.0.1:9";
        SipReq* req = sipReqNewFromTxt(("OPTIONS " + target +
                                        " SIP/2.0\r\n"
                                        "Route: <" +
                                        router +
                                        ">\r\n"
                                        "From: <sip:dorvex@127.0.0.1>;tag=42\r\n"
                                        "To: <sip:final@127.0.0.1>\r\n"
                                        "Call-ID: " +
                                        sipCallIDGen("127.0.0.1", "127.0.0.1") +
                                        "\r\n"
                                        "CSeq: 1 OPTIONS\r\n"
                                        "Max-Forwards: 70\r\n"
                                        "Content-Length: 0\r\n\r\n")
                                           .c_str());
        SipReq* hint = nullptr;
        PrepareRoute(req, &hint);
        // The holder owns req and a copy of the generated branch, and frees both when each
        // iteration's scope ends.
        TxHolder holder(req, sipTxBranchGen(req));
        FillVia(req, &holder.tx);
        EXPECT_GE(SendRequestEx(req, nullptr, &holder.tx), 0);

        const int event = tcp() ? int{SIP_TCP_MESSAGE} : int{SIP_UDP_MESSAGE};
        ASSERT_TRUE(pumpUntil([&] { return firstMessage(event) != nullptr; })) << sipp->report();
        const std::string echoed = firstMessage(event)->text;
        EXPECT_STREQ(sipRspGetStatusLine(firstMessage(event)->rsp())->statusCode, "200") << sipp->report();
        // Our Via must carry the transport in use, our port, and the branch stored as
        // holder.tx.txid.
        EXPECT_NE(echoed.find("X-Seen-Via: SIP/2.0/" + transport + " 127.0.0.1:" + std::to_string(port_) +
                              ";branch=" + holder.tx.txid + "\r\n"),
                  std::string::npos)
            << echoed;
        if (loose) {
            EXPECT_NE(echoed.find("X-Seen-URI: " + target + "\r\n"), std::string::npos) << echoed;
            EXPECT_NE(echoed.find("X-Seen-Route: <" + router + ">\r\n"), std::string::npos) << echoed;
        } else {
            EXPECT_NE(echoed.find("X-Seen-URI: " + router + "\r\n"), std::string::npos) << echoed;
            EXPECT_NE(echoed.find("X-Seen-Route: <" + target + ">\r\n"), std::string::npos) << echoed;
        }
        EXPECT_EQ(finish(*sipp), 0) << sipp->report();
    }
    sipTxClearLocal();
}

// Runs every TEST_P once with "u1" (UDP) and once with "t1" (TCP).
INSTANTIATE_TEST_SUITE_P(Transports, TransportPeerTest, testing::Values("u1", "t1"));

} // namespace
} // namespace transport_test
