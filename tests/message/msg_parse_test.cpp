/*
 * Feeds raw message text through the parsers and checks the outcome: the status of a whole parse,
 * which headers land in their slots, which survive only as raw text, and how the body is read by
 * Content-Length. Requests come from sipReqParse on a fresh record or the parseReq fixture,
 * responses from parseRsp, and printed renders a record back to text for comparison. Line ends
 * must be CR LF; a bare line feed in the header block costs every header. The last test covers
 * sipMsgKindOf, which sorts text into request, response or neither by its first bytes.
 */
#include "message/sip_msg_text.h"
#include "message/sip_parse_status.h"
#include "message_fixtures.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// Start line shared by most cases; each test appends its header lines and the empty line itself.
const std::string kInvite = "INVITE sip:bob@biloxi.com SIP/2.0\r\n";

TEST(SipReqNewFromTxt, RequestLineAndCallId) {
    Req req = parseReq(kInvite + "Call-ID: a84b4c76e66710@pc33.atlanta.com\r\n\r\n");
    SipReqLine* line = sipReqGetReqLine(req.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->method, INVITE);
    EXPECT_STREQ(line->requestURI, "sip:bob@biloxi.com");
    EXPECT_STREQ(line->version, "SIP/2.0");
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), "a84b4c76e66710@pc33.atlanta.com");
    // The print drops the blank after the colon and adds Content-Length:0, the default of a new
    // request, though the input had no such header.
    EXPECT_EQ(printed(req.get()),
              kInvite + "Call-ID:a84b4c76e66710@pc33.atlanta.com\r\nContent-Length:0\r\n\r\n");
}

TEST(SipReqParse, StatusOfTheWholeParse) {
    struct Case {
        std::string text;
        int status;
    } cases[] = {
        {kInvite + "Call-ID: x\r\nMax-Forwards: 70\r\n\r\n", SIP_PARSE_OK},
        {"INVITE sip:bob@biloxi.com SIP/2.0", SIP_PARSE_NO_EOL},
        {"INVITE\r\nCall-ID: x\r\n\r\n", SIP_PARSE_NO_SPACE},
        {"INVITE sip:bob@biloxi.com\r\nCall-ID: x\r\n\r\n", SIP_PARSE_NO_SPACE2},
        {kInvite + "Call-ID: x\nMax-Forwards: 70\r\n\r\n", SIP_PARSE_BAD_HEADERS},
        {kInvite + "X-Unknown: 1\r\n\r\n", SIP_PARSE_UNSUPPORTED},
        {kInvite + "k: 1\r\n\r\n", SIP_PARSE_UNSUPPORTED},
        {kInvite + "Call-ID: " + std::string(600, 'c') + "\r\n\r\n", SIP_PARSE_HDR_BASE + 5},
        // Several failures: the last one counts.
        {kInvite + "X-Unknown: 1\r\ni: " + std::string(600, 'c') + "\r\n\r\n", SIP_PARSE_HDR_BASE + 5},
    };
    // The cases run: a clean parse; no CR LF at all; a start line without a blank; method and URI
    // without the second blank; a bare line feed after a header; a name with no kind, long or
    // compact; and a 600-byte Call-ID, whose failure is reported as an offset from
    // SIP_PARSE_HDR_BASE.
    for (Case& c : cases) {
        Req req(sipReqNew());
        EXPECT_EQ(sipReqParse(req.get(), c.text.c_str()), c.status) << c.text;
    }
}

// A request whose start line fails still comes back, but empty: no request line, and the
// well-formed Call-ID after it is not stored either.
TEST(SipReqNewFromTxt, MalformedStartLineGivesAnEmptyRequest) {
    Req noSpace2 = parseReq("INVITE sip:bob@biloxi.com\r\nCall-ID: x\r\n\r\n");
    ASSERT_NE(noSpace2, nullptr);
    EXPECT_EQ(sipReqGetReqLine(noSpace2.get()), nullptr);
    EXPECT_EQ(sipReqGetHdr(noSpace2.get(), SIP_HDR_CALL_ID), nullptr);
    Req noEol = parseReq("garbage");
    ASSERT_NE(noEol, nullptr);
    EXPECT_EQ(sipReqGetReqLine(noEol.get()), nullptr);
}

// Responses are stricter: a status line lacking its reason, its code or its line end makes
// parseRsp return null. The reason is everything after the code, blanks included, as Busy Here
// shows.
TEST(SipRspNewFromTxt, MalformedStatusLineIsRefused) {
    EXPECT_EQ(parseRsp("SIP/2.0 200\r\nCall-ID: x\r\n\r\n"), nullptr);
    EXPECT_EQ(parseRsp("SIP/2.0\r\n\r\n"), nullptr);
    EXPECT_EQ(parseRsp("SIP/2.0 200 OK"), nullptr);
    Rsp ok = parseRsp("SIP/2.0 486 Busy Here\r\nCall-ID: x\r\n\r\n");
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(sipRspGetStatusLine(ok.get())->statusCode, "486");
    EXPECT_STREQ(sipRspGetStatusLine(ok.get())->reason, "Busy Here");
}

TEST(SipRspNewFromTxt, BareLineFeedKeepsTheStatusLineOnly) {
    // The bare line feed after Call-ID discards the whole header block, known and raw alike, while
    // the status line before it is kept.
    Rsp rsp = parseRsp("SIP/2.0 200 OK\r\nCall-ID: x\nCSeq: 1 INVITE\r\n\r\n");
    ASSERT_NE(rsp, nullptr);
    EXPECT_STREQ(sipRspGetStatusLine(rsp.get())->statusCode, "200");
    EXPECT_EQ(sipRspGetHdr(rsp.get(), SIP_HDR_CALL_ID), nullptr);
    EXPECT_EQ(sipRspGetHdr(rsp.get(), SIP_HDR_UNKNOWN), nullptr);
}

TEST(SipReqNewFromTxt, FoldedSubjectIsOneHeader) {
    Req req = parseReq(kInvite + "Subject: lunch\r\n  at noon\r\nCall-ID: x\r\n\r\n");
    // A line starting with blanks continues the previous header: lunch, CR LF, two blanks and at
    // noon become lunch at noon with one blank, and Subject keeps the blank that followed its
    // colon.
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_SUBJECT)), " lunch at noon");
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), "x");
}

TEST(SipReqNewFromTxt, NamesMatchInAnyCaseWithBlanksBeforeTheColon) {
    // Names match in any case and may have blanks before the colon; a tab after it is skipped for
    // Max-Forwards, s and l are compact Subject and Content-Length, and nothing is left as raw
    // text.
    Req req = parseReq(kInvite + "call-id : abc\r\nMAX-FORWARDS:\t69\r\ns: hi, there\r\nl: 0\r\n\r\n");
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), "abc");
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_MAX_FORWARDS)), 69);
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_SUBJECT)), " hi, there");
    EXPECT_EQ(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN), nullptr);
}

TEST(SipReqNewFromTxt, UnknownAndUnparsedHeadersTravelRawInArrivalOrder) {
    // The Via lacks the slash before its transport and does not parse.
    Req req = parseReq(kInvite + "X-Foo: 1, 2\r\nVia: SIP/2.0 h;branch=z9hG4bK1\r\nX-Bar:a\r\n\r\n");
    // Raw lines are joined in arrival order, each ending in CR LF, with the text after the colon
    // kept as given.
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN)),
              "X-Foo: 1, 2\r\nVia: SIP/2.0 h;branch=z9hG4bK1\r\nX-Bar:a\r\n");
    // The raw form carries the trimmed name: printed behind other lines it cannot turn into folding.
    Req lead = parseReq(kInvite + " X-Lead \t: 1\r\n\r\n");
    // Blanks around the name are trimmed on both sides, while the blank after the colon stays.
    EXPECT_EQ(text(sipReqGetHdr(lead.get(), SIP_HDR_UNKNOWN)), "X-Lead: 1\r\n");
}

TEST(SipReqNewFromTxt, HeaderBlockWithoutEmptyLineKeepsItsHeadersAndHasNoBody) {
    // The text ends without the empty line: headers read so far are kept, the last raw line gains
    // a CR LF, and Content-Length 4 is stored, yet no body is.
    Req req = parseReq(kInvite + "Call-ID: x\r\nContent-Length: 4\r\nX-A: 1");
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), "x");
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_CONTENT_LENGTH)), 4);
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN)), "X-A: 1\r\n");
    EXPECT_EQ(sipReqGetBody(req.get()), nullptr);
}

TEST(SipReqNewFromTxt, BareLineFeedInTheBlockStoresNoHeader) {
    Req req = parseReq(kInvite + "Call-ID: x\r\nX-A: 1\nX-B: 2\r\n\r\n");
    ASSERT_NE(sipReqGetReqLine(req.get()), nullptr);
    EXPECT_EQ(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID), nullptr);
    EXPECT_EQ(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN), nullptr);
}

// Each case gives the headers, the text after the empty line, and the expected body length and
// text. Worked: l:3 with abcdef reads abc; 9999 with only short stores those five bytes while
// length still says 9999; a length too large for int becomes 0x7fffffff; zero, a negative value or
// no Content-Length at all store no body.
TEST(SipReqNewFromTxt, BodyIsReadForContentLength) {
    struct Case {
        std::string headers, after;
        int length;
        const char* body; // null: no body stored
    } cases[] = {
        {"Content-Length: 5\r\n", "v=0\r\nextra", 5, "v=0\r\n"},
        {"l:3\r\n", "abcdef", 3, "abc"},
        {"Content-Length: 9999\r\n", "short", 9999, "short"}, // keeps what is there
        {"Content-Length: 0\r\n", "ignored", 0, nullptr},
        {"Content-Length: -999\r\n", "ignored", 0, nullptr},
        {"Content-Length: 99999999999999999999\r\n", "big", 0x7fffffff, "big"},
        {"", "no length", 0, nullptr},
    };
    for (Case& c : cases) {
        Req req = parseReq(kInvite + c.headers + "\r\n" + c.after);
        SipBody* body = sipReqGetBody(req.get());
        if (!c.body) {
            EXPECT_EQ(body, nullptr) << c.headers;
            continue;
        }
        ASSERT_NE(body, nullptr) << c.headers;
        EXPECT_EQ(body->length, c.length) << c.headers;
        EXPECT_STREQ(body->text, c.body) << c.headers;
    }
}

TEST(SipReqNewFromTxt, KeepAliveLinesBeforeTheStartLineAreSkipped) {
    // CR LF lines ahead of the start line are skipped, so OPTIONS still parses as the request
    // line.
    Req req = parseReq("\r\n\r\nOPTIONS sip:x SIP/2.0\r\nCall-ID: k\r\n\r\n");
    ASSERT_NE(sipReqGetReqLine(req.get()), nullptr);
    EXPECT_EQ(sipReqGetReqLine(req.get())->method, OPTIONS);
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), "k");
}

TEST(SipReqNewFromTxt, UnknownMethodAndOddStartLines) {
    // An unknown method still yields a request line marked UNKN_METHOD; the version is everything
    // after the second blank, trailing words included, and two blanks in a row give an empty URI.
    Req req = parseReq("PUBLISH sip:x SIP/2.0 trailing words\r\n\r\n");
    EXPECT_EQ(sipReqGetReqLine(req.get())->method, UNKN_METHOD);
    EXPECT_STREQ(sipReqGetReqLine(req.get())->version, "SIP/2.0 trailing words");
    Req empty = parseReq("INVITE  SIP/2.0\r\n\r\n");
    EXPECT_STREQ(sipReqGetReqLine(empty.get())->requestURI, "");
}

TEST(SipRspParse, ResponseWithoutSlotKindsDropsParsedOnes) {
    // Subject and Max-Forwards have no response slot: parsed, then discarded.
    Rsp rsp = parseRsp("SIP/2.0 200 OK\r\nSubject: s\r\nMax-Forwards: 3\r\nCall-ID: c\r\n\r\n");
    // Subject and Max-Forwards in a response are neither stored nor kept raw, so the print shows
    // only Call-ID and the default Content-Length.
    EXPECT_EQ(sipRspGetHdr(rsp.get(), SIP_HDR_UNKNOWN), nullptr);
    EXPECT_EQ(printed(rsp.get()), "SIP/2.0 200 OK\r\nCall-ID:c\r\nContent-Length:0\r\n\r\n");
}

TEST(SipReqAddHdrFromTxt, StoresParsedLinesAndKeepsUnknownTextAsGiven) {
    Req req(sipReqNew());
    // Every call here returns 0 whatever happens: parsed kinds go to their slots, Priority matches
    // URGENT in any case, and only X-Thing reaches the raw text, its two blanks kept; the line
    // without a colon, the Warning and the Via are dropped.
    EXPECT_EQ(sipReqAddHdrFromTxt(req.get(), "Call-ID:abc@host\r\n"), 0);
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), "abc@host");
    EXPECT_EQ(sipReqAddHdrFromTxt(req.get(), "Max-Forwards:70\r\n"), 0);
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_MAX_FORWARDS)), 70);
    EXPECT_EQ(sipReqAddHdrFromTxt(req.get(), "Priority: URGENT\r\n"), 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(sipReqGetHdr(req.get(), SIP_HDR_PRIORITY)), SIP_PRIORITY_URGENT);
    EXPECT_EQ(sipReqAddHdrFromTxt(req.get(), "X-Thing:  a,b\r\n"), 0);
    EXPECT_EQ(sipReqAddHdrFromTxt(req.get(), "no colon\r\n"), 0);
    EXPECT_EQ(sipReqAddHdrFromTxt(req.get(), "Warning: 399 h \"x\"\r\n"), 0); // no request slot
    EXPECT_EQ(sipReqAddHdrFromTxt(req.get(), "Via: SIP/2.0/UDP h\r\n"), 0);   // does not parse yet
    EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN)), "X-Thing:  a,b\r\n");
}

TEST(SipRspAddHdrFromTxt, KindWithoutResponseSlotIsNotStored) {
    Rsp rsp(sipRspNew());
    // Returns 0 although Subject has no response slot, where sipRspAddHdr refuses the same kind
    // with -1.
    EXPECT_EQ(sipRspAddHdrFromTxt(rsp.get(), "Subject: hi\r\n"), 0);
    EXPECT_EQ(sipRspGetHdr(rsp.get(), SIP_HDR_SUBJECT), nullptr);
    // The comma in Acme, Inc is dropped when the text is stored.
    EXPECT_EQ(sipRspAddHdrFromTxt(rsp.get(), "Organization: Acme, Inc\r\n"), 0);
    // The line's CR LF counts as blanks: one space ends the untrimmed text.
    EXPECT_EQ(text(sipRspGetHdr(rsp.get(), SIP_HDR_ORGANIZATION)), " Acme Inc ");
}

// Only the first bytes decide: text starting with SIP is a response, even SIPX, while a request
// needs an upper-case known method followed by one blank. Lower case, no blank, a tab, PUBLISH,
// text shorter than SIP, empty text and null all give unknown.
TEST(SipMsgKindOf, RequestsResponsesAndOthers) {
    struct Case {
        const char* text;
        int kind;
    } cases[] = {
        {"SIP/2.0 200 OK\r\n", SIP_MSG_RESPONSE},
        {"SIPX", SIP_MSG_RESPONSE},
        {"INVITE sip:x SIP/2.0", SIP_MSG_REQUEST},
        {"MESSAGE sip:x SIP/2.0", SIP_MSG_REQUEST},
        {"invite sip:x SIP/2.0", SIP_MSG_UNKNOWN},
        {"INVITEsip:x", SIP_MSG_UNKNOWN},
        {"INVITE\tsip:x", SIP_MSG_UNKNOWN},
        {"PUBLISH sip:x SIP/2.0", SIP_MSG_UNKNOWN},
        {"SI", SIP_MSG_UNKNOWN},
        {"", SIP_MSG_UNKNOWN},
        {nullptr, SIP_MSG_UNKNOWN},
    };
    // Null cannot be streamed into the failure message, hence the substitute label.
    for (const Case& c : cases)
        EXPECT_EQ(sipMsgKindOf(c.text), c.kind) << (c.text ? c.text : "null");
}
} // namespace
