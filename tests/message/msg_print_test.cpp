/*
 * Checks the text the print functions build: start line, modelled headers in a fixed order, raw
 * lines in arrival order, then the body. A print result is cached until the next change, each
 * modelled header must fit the per-header print buffer, and printed text reaches a fixed point
 * under parse then print.
 */
#include "message/sip_msg_hdrs.h"
#include "message_fixtures.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {
TEST(SipReqPrint, HeadersInTheFixedOrderThenRawLinesThenBody) {
    Req req = parseReq("INVITE sip:bob@biloxi.com SIP/2.0\r\n"
                       "X-First: 1\r\n"
                       "Subject: hello\r\n"
                       "Priority: urgent\r\n"
                       "Organization: Acme\r\n"
                       "Max-Forwards: 70\r\n"
                       "Hide: hop\r\n"
                       "Content-Length: 4\r\n"
                       "i: id@host\r\n"
                       "\r\n"
                       "ab\r\n");
    // Modelled kinds come out alphabetically by name whatever their arrival order, with no blank
    // after the colon except for Organization and Subject, whose stored text keeps it; the raw
    // X-First follows, then the body ab CR LF, the four bytes Content-Length names.
    EXPECT_EQ(printed(req.get()), "INVITE sip:bob@biloxi.com SIP/2.0\r\n"
                                  "Call-ID:id@host\r\n"
                                  "Content-Length:4\r\n"
                                  "Hide:hop\r\n"
                                  "Max-Forwards:70\r\n"
                                  "Organization: Acme\r\n"
                                  "Priority:urgent\r\n"
                                  "Subject: hello\r\n"
                                  "X-First: 1\r\n"
                                  "\r\n"
                                  "ab\r\n");
}

TEST(SipReqPrint, NewRequestPrintsContentLengthZeroAndNoAbsentInlineKinds) {
    Req req(sipReqNew());
    SipReqLine line = {OPTIONS, const_cast<char*>("sip:x"), const_cast<char*>("SIP/2.0")};
    sipReqSetReqLine(req.get(), &line);
    EXPECT_EQ(printed(req.get()), "OPTIONS sip:x SIP/2.0\r\nContent-Length:0\r\n\r\n");
    int none = -1;
    // A Content-Length of -1 counts as unset, so its line disappears from the print.
    sipReqAddHdr(req.get(), SIP_HDR_CONTENT_LENGTH, &none);
    EXPECT_EQ(printed(req.get()), "OPTIONS sip:x SIP/2.0\r\n\r\n");
}

// Nothing follows the body, so Content-Length counts every byte after the empty line.
TEST(SipMsgPrint, BodyEndsTheMessage) {
    SipBody body = {5, const_cast<char*>("hello")};
    int length = 5;
    Req req(sipReqNew());
    // Setting a body alone leaves Content-Length at 0, so the length is added as well.
    sipReqAddHdr(req.get(), SIP_HDR_CONTENT_LENGTH, &length);
    sipReqSetBody(req.get(), &body);
    EXPECT_EQ(printed(req.get()), "Content-Length:5\r\n\r\nhello"); // no request line: headers first

    Rsp rsp(sipRspNew());
    sipRspSetTryingLine(rsp.get());
    sipRspAddHdr(rsp.get(), SIP_HDR_CONTENT_LENGTH, &length);
    sipRspSetBody(rsp.get(), &body);
    EXPECT_EQ(printed(rsp.get()), "SIP/2.0 100 Trying\r\nContent-Length:5\r\n\r\nhello");
}

TEST(SipMsgPrint, CachedUntilTheNextChange) {
    Req req = parseReq("BYE sip:x SIP/2.0\r\nCall-ID: a\r\n\r\n");
    // The same pointer comes back while nothing changed, and printing clears modified.
    const char* first = sipReqPrint(req.get());
    std::string firstText = first;
    EXPECT_EQ(sipReqPrint(req.get()), first);
    EXPECT_EQ(req->modified, 0);
    sipReqAddHdrFromTxt(req.get(), "Subject: new\r\n");
    EXPECT_EQ(req->modified, 1);
    std::string second = sipReqPrint(req.get());
    EXPECT_NE(second, firstText);
    // The added Subject prints with a trailing blank, since the CR LF of the added line counts as
    // blank text.
    EXPECT_NE(second.find("Subject: new \r\n"), std::string::npos);
}

TEST(SipMsgPrint, HeaderBeyondThePrintBufferIsLeftOut) {
    Req req(sipReqNew());
    std::string fits(SIP_HDR_PRINT_MAX - 11, 's'); // "Subject:" + text + CR LF + terminator: 2048
    // With that framing tooLong needs 2049 bytes, one more than the buffer, so the whole Subject
    // line is left out while the other headers still print.
    std::string tooLong(SIP_HDR_PRINT_MAX - 10, 's');
    sipReqAddHdr(req.get(), SIP_HDR_SUBJECT, fits.c_str());
    sipReqAddHdr(req.get(), SIP_HDR_CALL_ID, "c");
    EXPECT_EQ(printed(req.get()), "Call-ID:c\r\nContent-Length:0\r\nSubject:" + fits + "\r\n\r\n");
    sipReqAddHdr(req.get(), SIP_HDR_SUBJECT, tooLong.c_str());
    EXPECT_EQ(printed(req.get()), "Call-ID:c\r\nContent-Length:0\r\n\r\n");
}

// Raw lines are not held to the per-header buffer: a 5000-byte value prints whole.
TEST(SipMsgPrint, LongRawLinesAreKeptWhole) {
    std::string value(5000, 'v');
    Req req = parseReq("INFO sip:x SIP/2.0\r\nX-Long: " + value + "\r\n\r\n");
    EXPECT_EQ(printed(req.get()), "INFO sip:x SIP/2.0\r\nContent-Length:0\r\nX-Long: " + value + "\r\n\r\n");
}

// The first print normalizes the input, so the second print is compared with the first, not with
// the source text.
TEST(SipMsgPrint, PrintedTextParsesBackToTheSameText) {
    const std::string texts[] = {
        "REGISTER sip:registrar.biloxi.com SIP/2.0\r\n"
        "Via: SIP/2.0/UDP bobspc.biloxi.com:5060;branch=z9hG4bKnashds7\r\n"
        "Max-Forwards: 70\r\nTo: Bob <sip:bob@biloxi.com>\r\n"
        "From: Bob <sip:bob@biloxi.com>;tag=456248\r\nCall-ID: 843817637684230@998sdasdh09\r\n"
        "CSeq: 1826 REGISTER\r\nContact: <sip:bob@192.0.2.4>\r\nExpires: 7200\r\nContent-Length: 0\r\n\r\n",
        "MESSAGE sip:user2@domain.com SIP/2.0\r\nCall-ID: asd88asd77a@1.2.3.4\r\n"
        "Content-Type: text/plain\r\nContent-Length: 18\r\n\r\nWatson, come here.",
    };
    for (const std::string& t : texts) {
        Req first = parseReq(t);
        std::string once = printed(first.get());
        Req second = parseReq(once);
        EXPECT_EQ(printed(second.get()), once);
    }
}
} // namespace
