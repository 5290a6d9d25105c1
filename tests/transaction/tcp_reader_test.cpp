// The TCP listener, the accept handler and the byte-wise reader, fed by plain loopback clients.
#include "peers/peer_helper.h"
#include "transaction/sip_tcp_framing.h"
#include "transport_fixture.h"

#include <thread>

namespace transport_test {
namespace {

class TcpReaderTest : public TransportTest {
  protected:
    void SetUp() override {
        TransportTest::SetUp();
        start(peers::freePort(), false);
        client = rawConnect(port_);
        ASSERT_GE(client, 0);
        ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_ACCEPTED, true) == 1; }));
    }
    void TearDown() override {
        if (client >= 0) close(client);
        TransportTest::TearDown();
    }
    std::vector<const Delivery*> messages() const {
        std::vector<const Delivery*> found;
        for (const Delivery& d : recorder.deliveries)
            if (d.event == SIP_TCP_MESSAGE) found.push_back(&d);
        return found;
    }
    bool pumpMessages(size_t n) {
        return pumpUntil([&] { return messages().size() >= n; });
    }

    int client = -1;
};

TEST_F(TcpReaderTest, AcceptedConnectionIsReportedWithItsPeer) {
    const Delivery& accepted = recorder.deliveries.at(0);
    EXPECT_EQ(accepted.kind, 0);
    EXPECT_EQ(accepted.msg, nullptr);
    EXPECT_STREQ(sipTCPGetRaddr(accepted.conn), "127.0.0.1");
    EXPECT_NE(sipTCPGetRport(accepted.conn), 0);
}

// Streams that complete one message each, byte for byte as a peer may send them.
TEST_F(TcpReaderTest, CompleteMessagesAreDeliveredParsed) {
    struct Case {
        const char* name;
        std::string stream;
        int kind;
        const char* body;
    };
    const std::vector<Case> cases = {
        {"request with Content-Length 0", request("OPTIONS"), SIP_MSG_REQUEST, nullptr},
        {"request with a body", request("MESSAGE", "0123456789"), SIP_MSG_REQUEST, "0123456789"},
        {"compact l", "INFO sip:a@127.0.0.1 SIP/2.0\r\nCall-ID: c\r\nl: 3\r\n\r\nabc", SIP_MSG_REQUEST,
         "abc"},
        {"response", "SIP/2.0 200 OK\r\nCall-ID: c\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n",
         SIP_MSG_RESPONSE, nullptr},
        // Content-Length comes before the line ended by a bare LF; the two LFs end the block.
        {"response ending in two bare LFs", "SIP/2.0 180 Ringing\r\nContent-Length: 0\r\nCall-ID: c\n\n",
         SIP_MSG_RESPONSE, nullptr},
        // Line breaks before the start line are ignored on a stream.
        {"request after an empty line", "\r\n" + request("OPTIONS"), SIP_MSG_REQUEST, nullptr},
    };
    size_t delivered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rawSend(client, c.stream));
        ASSERT_TRUE(pumpMessages(++delivered));
        const Delivery* d = messages().back();
        EXPECT_EQ(d->kind, c.kind);
        ASSERT_NE(d->msg, nullptr);
        SipBody* body = d->req() ? sipReqGetBody(d->req()) : sipRspGetBody(d->rsp());
        if (c.body) {
            ASSERT_NE(body, nullptr);
            EXPECT_STREQ(body->text, c.body);
        } else {
            EXPECT_EQ(body, nullptr);
        }
    }
}

TEST_F(TcpReaderTest, TwoMessagesInOneSegmentAreDeliveredOneByOne) {
    ASSERT_TRUE(rawSend(client, request("MESSAGE", "first") + request("MESSAGE", "second")));
    ASSERT_TRUE(pumpMessages(2));
    EXPECT_STREQ(sipReqGetBody(messages()[0]->req())->text, "first");
    EXPECT_STREQ(sipReqGetBody(messages()[1]->req())->text, "second");
}

TEST_F(TcpReaderTest, BodyInTwoSegmentsIsDeliveredOnceAndWhole) {
    const std::string text = request("MESSAGE", "0123456789");
    std::thread sender([&] {
        rawSend(client, text.substr(0, text.size() - 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        rawSend(client, text.substr(text.size() - 5));
    });
    const bool delivered = pumpMessages(1);
    sender.join();
    ASSERT_TRUE(delivered);
    // Nothing more arrives for the second segment.
    ASSERT_TRUE(rawSend(client, request("OPTIONS")));
    ASSERT_TRUE(pumpMessages(2));
    EXPECT_STREQ(sipReqGetBody(messages()[0]->req())->text, "0123456789");
    EXPECT_EQ(sipReqGetReqLine(messages()[1]->req())->method, OPTIONS);
}

// Streams the reader must never deliver; a valid message sent after the reader gave up on them is
// delivered on the same connection.
TEST_F(TcpReaderTest, IncompleteOrUnframedStreamsAreNeverDelivered) {
    struct Case {
        const char* name;
        std::string stream;
    };
    const std::vector<Case> cases = {
        {"no Content-Length", "OPTIONS sip:a@127.0.0.1 SIP/2.0\r\nCall-ID: c\r\n\r\n"},
        {"body shorter than announced",
         request("MESSAGE", "abc").replace(request("MESSAGE", "abc").find("Length: 3"), 9, "Length: 9")},
        {"not SIP", "HELLO world\r\nContent-Length: 0\r\n\r\n"},
        {"lower-case method", "options sip:a@127.0.0.1 SIP/2.0\r\nContent-Length: 0\r\n\r\n"},
        {"keep-alive", "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rawSend(client, c.stream));
        // The reader returns only after its time-out once it has taken what was sent.
        ASSERT_TRUE(pumpOnce());
        EXPECT_TRUE(messages().empty());
    }
    ASSERT_TRUE(rawSend(client, request("OPTIONS")));
    ASSERT_TRUE(pumpMessages(1));
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(recorder.count(SIP_TCP_SERVER_CLOSED, true), 0);
}

// A message is padded with a body to an exact total size.
std::string messageOfSize(size_t total) {
    std::string head = request("MESSAGE", "");
    std::string body;
    // The Content-Length digits change the header size: settle it in two rounds.
    for (int round = 0; round < 2; ++round) {
        head = request("MESSAGE", body);
        size_t headSize = head.size() - body.size();
        body.assign(total - headSize, 'x');
    }
    std::string text = request("MESSAGE", body);
    EXPECT_EQ(text.size(), total);
    return text;
}

TEST_F(TcpReaderTest, MessageSizeLimit) {
    ASSERT_TRUE(rawSend(client, messageOfSize(SIP_TCP_MAX_MESSAGE)));
    ASSERT_TRUE(pumpMessages(1));
    const std::string largest = messageOfSize(SIP_TCP_MAX_MESSAGE);
    EXPECT_EQ(std::string(sipReqGetBody(messages()[0]->req())->text),
              largest.substr(largest.find("\r\n\r\n") + 4));

    // One byte more is read to its end and dropped; the stream stays in step.
    ASSERT_TRUE(rawSend(client, messageOfSize(SIP_TCP_MAX_MESSAGE + 1) + request("OPTIONS")));
    ASSERT_TRUE(pumpMessages(2));
    EXPECT_EQ(sipReqGetReqLine(messages()[1]->req())->method, OPTIONS);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(TcpReaderTest, PeerCloseIsReportedOnceForAConnectionNobodyHolds) {
    close(client);
    client = -1;
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_SERVER_CLOSED, true) == 1; }));
    EXPECT_EQ(recorder.deliveries.back().conn, recorder.deliveries.front().conn);
    // No table entry holds it, so the first report freed it: nothing more is reported.
    EXPECT_FALSE(pumpUntil([&] { return recorder.deliveries.size() > 2; }, std::chrono::milliseconds(200)));
}

TEST_F(TcpReaderTest, OutgoingConnectionReportsClientClosed) {
    // Our own outgoing connection to our listener: the accepted end is closed by the test.
    SipTCP* out = sipTCPNew();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(sipTCPConnect(out, "127.0.0.1", static_cast<uint16_t>(port_)), 0);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_ACCEPTED, true) == 2; }));
    SipTCP* accepted = recorder.deliveries.back().conn;

    ASSERT_EQ(sipTCPSendTxt(out, request("OPTIONS").c_str()), static_cast<int>(request("OPTIONS").size()));
    ASSERT_TRUE(pumpMessages(1));
    EXPECT_EQ(messages()[0]->conn, accepted);

    sipTCPFree(accepted);
    ASSERT_TRUE(pumpUntil([&] { return recorder.count(SIP_TCP_CLIENT_CLOSED, true) == 1; }));
    EXPECT_EQ(recorder.deliveries.back().conn, out);
}

} // namespace
} // namespace transport_test
