// Which transaction an incoming request or response belongs to: tables of messages against a small
// lookup table of hand-made transactions.
#include "message/sip_req.h"
#include "message/sip_rsp.h"
#include "transaction/sip_tx_lib.h"
#include "transaction/sip_tx_match.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A request text with the given pieces.
std::string req(const std::string& method, const std::string& via, const std::string& toTag,
                const std::string& callId = "k1", const std::string& uri = "sip:u@h",
                const std::string& cseq = "1 INVITE") {
    // Builds the request text; the To tag is added only when toTag is non-empty, so req("INVITE",
    // kViaA, "") yields "To: <sip:u@h>" with no tag, while the From tag is always f.
    return method + " " + uri + " SIP/2.0\r\nVia: " + via + "\r\nFrom: <sip:a@h>;tag=f\r\nTo: <sip:u@h>" +
           (toTag.empty() ? "" : ";tag=" + toTag) + "\r\nCall-ID: " + callId + "\r\nCSeq: " + cseq +
           "\r\nContent-Length: 0\r\n\r\n";
}

// Builds a 200 OK whose CSeq header is left out entirely when cseq is empty, which is what the "no
// CSeq" case relies on; the To tag is always present and defaults to r.
std::string rsp(const std::string& via, const std::string& cseq, const std::string& callId,
                const std::string& toTag = "r") {
    return "SIP/2.0 200 OK\r\nVia: " + via + "\r\nFrom: <sip:a@h>;tag=f\r\nTo: <sip:u@h>;tag=" + toTag +
           "\r\nCall-ID: " + callId + (cseq.empty() ? "" : "\r\nCSeq: " + cseq) +
           "\r\nContent-Length: 0\r\n\r\n";
}

const std::string kViaA = "SIP/2.0/UDP 1.2.3.4:5060;branch=z9hG4bKaaa";
// Its branch lacks the cookie, so matching falls back to comparing every field: received, ttl,
// branch, Request-URI, To tag and Call-ID, as the old-style cases show.
const std::string kViaB = "SIP/2.0/UDP 1.2.3.4:5060;received=5.6.7.8;ttl=3;branch=old1";

// A fresh fixture is built for each test, so the records and the lookup table never carry over
// between tests.
class TxMatch : public testing::Test {
  protected:
    void SetUp() override {
        // A: INVITE with the cookie, answered 486 with To tag r.
        add("A", req("INVITE", kViaA, ""), TX_SERVER_INVITE,
            "SIP/2.0 486 Busy\r\nTo: <sip:u@h>;tag=r\r\n\r\n");
        // B: a re-INVITE from an old-style peer (no cookie, To tag t2).
        add("B", req("INVITE", kViaB, "t2", "k2"), TX_SERVER_INVITE);
        // C: our OPTIONS.
        add("C",
            req("OPTIONS", "SIP/2.0/UDP 9.9.9.9:5060;branch=z9hG4bKccc", "", "k3", "sip:u@h", "5 OPTIONS"),
            TX_CLIENT_NON_INVITE);
        // D: a branch with only the four characters of the cookie.
        add("D", req("NOTIFY", "SIP/2.0/UDP 1.2.3.4:5060;branch=z9hGddd", "x", "k4", "sip:u@h", "1 NOTIFY"),
            TX_SERVER_NON_INVITE);
        // E: our request with an extension method.
        add("E",
            req("PUBLISH", "SIP/2.0/UDP 9.9.9.9:5060;branch=z9hG4bKeee", "", "k5", "sip:u@h", "2 PUBLISH"),
            TX_CLIENT_NON_INVITE);
        // T: terminated; never found.
        add("T",
            req("OPTIONS", "SIP/2.0/UDP 1.2.3.4:5060;branch=z9hG4bKttt", "", "k6", "sip:u@h", "1 OPTIONS"),
            TX_SERVER_NON_INVITE)
            .state = TX_STATE_TERMINATED;
        // Starting at slot 3 leaves slots 0 to 2 empty, which checks that the lookup skips holes;
        // the six records need SIP_TX_LOOKUP_SIZE of at least 9.
        for (size_t i = 0; i < records.size(); ++i)
            table[i + 3] = TxLookupEntry{records[i].callId, &records[i]}; // entries need not be packed
    }
    // Each record owns its parsed request and its latest response, if it has one, and they are
    // released here.
    void TearDown() override {
        for (SipTx& tx : records) {
            sipReqFree(tx.originalReq);
            sipRspFree(tx.latestRsp);
        }
    }
    // The method and Call-ID come from the parsed request. Every record starts COMPLETED; the
    // returned reference lets a caller override fields, as T does with its state.
    SipTx& add(const std::string& name, const std::string& text, int type, const char* latest = nullptr) {
        SipTx tx{};
        tx.originalReq = sipReqNewFromTxt(text.c_str());
        tx.method = sipReqGetReqLine(tx.originalReq)->method;
        tx.callId = static_cast<const char*>(sipReqGetHdr(tx.originalReq, SIP_HDR_CALL_ID));
        tx.type = type;
        tx.state = TX_STATE_COMPLETED;
        tx.latestRsp = latest ? sipRspNewFromTxt(latest) : nullptr;
        names.push_back(name);
        // The table and nameOf hold addresses into records, so the vector must not reallocate;
        // capacity 8 covers the six records added.
        records.reserve(8);
        records.push_back(tx);
        return records.back();
    }
    // Maps a matched pointer back to its record name by address: null gives "none", and an address
    // outside records gives "?".
    std::string nameOf(SipTx* tx) {
        for (size_t i = 0; i < records.size(); ++i)
            if (&records[i] == tx) return names[i];
        return tx ? "?" : "none";
    }
    // Parses the text, runs the match over the whole table, and frees the request; only the
    // resulting name outlives the call.
    std::string matchReq(const std::string& text) {
        SipReq* r = sipReqNewFromTxt(text.c_str());
        std::string found = nameOf(sipTxMatchReq(table, SIP_TX_LOOKUP_SIZE, r));
        sipReqFree(r);
        return found;
    }
    // Works like matchReq, but for responses, through sipTxMatchRsp.
    std::string matchRsp(const std::string& text) {
        SipRsp* r = sipRspNewFromTxt(text.c_str());
        std::string found = nameOf(sipTxMatchRsp(table, SIP_TX_LOOKUP_SIZE, r));
        sipRspFree(r);
        return found;
    }

    // records and names are parallel: index i of one belongs to index i of the other.
    std::vector<SipTx> records;
    std::vector<std::string> names;
    // Zero-initialised, so every slot not filled in SetUp is empty.
    TxLookupEntry table[SIP_TX_LOOKUP_SIZE] = {};
};

// what labels a failing case in the test output; expected is a record name or "none".
struct Case {
    const char* what;
    std::string text;
    const char* expected;
};

// Covers the cookie rule, ACK matching through the latest response's To tag, the old-style
// field-by-field rule, and the skipping of terminated or client transactions.
TEST_F(TxMatch, Requests) {
    const Case cases[] = {
        {"retransmission: same cookie branch and sent-by", req("INVITE", kViaA, ""), "A"},
        {"same branch, other sent-by", req("INVITE", "SIP/2.0/UDP 1.2.3.4:5070;branch=z9hG4bKaaa", ""),
         "none"},
        {"cookie rule ignores the Request-URI", req("INVITE", kViaA, "", "k1", "sip:other@h"), "A"},
        {"Call-ID compared with case", req("INVITE", kViaA, "", "K1"), "none"},
        {"CANCEL never matches", req("CANCEL", kViaA, "", "k1", "sip:u@h", "1 CANCEL"), "none"},
        {"ACK through the To tag of the latest response",
         req("ACK", "SIP/2.0/UDP 1.2.3.4:5060;branch=z9hG4bKnew", "r", "k1", "sip:x@y", "1 ACK"), "A"},
        {"ACK of a later INVITE (other CSeq number)",
         req("ACK", "SIP/2.0/UDP 1.2.3.4:5060;branch=z9hG4bKnew", "r", "k1", "sip:x@y", "2 ACK"), "none"},
        {"our own request looped back: never a client transaction",
         req("OPTIONS", "SIP/2.0/UDP 9.9.9.9:5060;branch=z9hG4bKccc", "", "k3", "sip:u@h", "5 OPTIONS"),
         "none"},
        {"ACK with another To tag", req("ACK", kViaA, "q", "k1", "sip:u@h", "1 ACK"), "none"},
        {"ACK without To tag", req("ACK", kViaA, "", "k1", "sip:u@h", "1 ACK"), "none"},
        {"four-character cookie",
         req("NOTIFY", "SIP/2.0/UDP 1.2.3.4:5060;branch=z9hGddd", "", "k4", "sip:z@h"), "D"},
        {"old style: every field", req("INVITE", kViaB, "t2", "k2"), "B"},
        {"old style: received compared without case",
         req("INVITE", "SIP/2.0/UDP 1.2.3.4:5060;received=5.6.7.8;ttl=3;branch=OLD1", "t2", "k2"), "B"},
        {"old style: other ttl",
         req("INVITE", "SIP/2.0/UDP 1.2.3.4:5060;received=5.6.7.8;ttl=4;branch=old1", "t2", "k2"), "none"},
        {"old style: received only on one side",
         req("INVITE", "SIP/2.0/UDP 1.2.3.4:5060;ttl=3;branch=old1", "t2", "k2"), "none"},
        {"old style: other Request-URI", req("INVITE", kViaB, "t2", "k2", "sip:v@h"), "none"},
        {"old style: other To tag", req("INVITE", kViaB, "t3", "k2"), "none"},
        {"old style initial INVITE (no To tag) never matches", req("INVITE", kViaB, "", "k2"), "none"},
        {"old style: another method with the same fields", req("BYE", kViaB, "t2", "k2", "sip:u@h", "2 BYE"),
         "B"},
        {"terminated transactions are skipped",
         req("OPTIONS", "SIP/2.0/UDP 1.2.3.4:5060;branch=z9hG4bKttt", "", "k6"), "none"},
    };
    // EXPECT rather than ASSERT, so every case runs and each failure is reported under its own
    // label.
    for (const Case& c : cases)
        EXPECT_EQ(matchReq(c.text), c.expected) << c.what;
}

// Responses match only client transactions: by cookie branch, CSeq method and Call-ID, while the
// CSeq number is ignored.
TEST_F(TxMatch, Responses) {
    // The same Via that transaction C was created with.
    const std::string viaC = "SIP/2.0/UDP 9.9.9.9:5060;branch=z9hG4bKccc";
    const Case cases[] = {
        {"branch and CSeq method", rsp(viaC, "5 OPTIONS", "k3"), "C"},
        {"the CSeq number takes no part", rsp(viaC, "77 OPTIONS", "k3"), "C"},
        {"other CSeq method", rsp(viaC, "5 INFO", "k3"), "none"},
        {"no CSeq", rsp(viaC, "", "k3"), "none"},
        {"branch without the cookie", rsp("SIP/2.0/UDP 9.9.9.9:5060;branch=ccc", "5 OPTIONS", "k3"), "none"},
        {"other Call-ID", rsp(viaC, "5 OPTIONS", "k9"), "none"},
        {"a response never matches a server transaction", rsp(kViaA, "1 INVITE", "k1"), "none"},
        {"extension method by its name", rsp("SIP/2.0/UDP 9.9.9.9:5060;branch=z9hG4bKeee", "2 PUBLISH", "k5"),
         "E"},
        {"another extension method", rsp("SIP/2.0/UDP 9.9.9.9:5060;branch=z9hG4bKeee", "2 UPDATE", "k5"),
         "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchRsp(c.text), c.expected) << c.what;
}

} // namespace
