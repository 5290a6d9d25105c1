// Every RFC 4475 torture message goes through the parser and the printer; the facts the library can
// already model are checked for the messages that carry them.
#include "message/sip_cseq.h"
#include "message/sip_msg_text.h"
#include "message_fixtures.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
// Opens the file in binary mode under the DORVEX_RFC4475_DIR directory, so CRLF line ends and
// embedded NUL bytes reach the test unchanged; a file that cannot be opened gives an empty string,
// because the stream iterators then read nothing.
std::string readFile(const std::string& name) {
    std::ifstream in(std::string(DORVEX_RFC4475_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file column of index.tsv.
std::vector<std::string> corpusFiles() {
    // The index is read whole and split into rows; the first row only holds column names and is
    // dropped before the loop.
    std::istringstream index(readFile("index.tsv"));
    std::vector<std::string> files;
    std::string row;
    std::getline(index, row); // column names
    while (std::getline(index, row)) {
        std::istringstream cells(row);
        std::string tag, file;
        // A row adds a file only when it has both a tag cell and a file cell; an empty row or a
        // row without a tab adds nothing, so the count checked in the test covers complete rows
        // only.
        if (std::getline(cells, tag, '\t') && std::getline(cells, file, '\t')) files.push_back(file);
    }
    return files;
}

// A printed text parses back into a message that prints the same, unless the body text is shorter
// than its length or was read for
// another Content-Length line than the one kept.
bool bodyReadsBack(const SipBody* body, const void* contentLength) {
    // A message without a body, or with a body but no text, always counts as one that reads back.
    if (!body || !body->text) return true;
    // Three lengths must agree: the text up to its first NUL, the stored body length and the
    // Content-Length value. For example, clerr.dat stores length 9999 but holds 154 bytes of text,
    // so it fails here. The Content-Length value is read as an int through the pointer, so the
    // caller must pass a non-null value.
    return static_cast<int>(std::strlen(body->text)) == body->length &&
           body->length == *static_cast<const int*>(contentLength);
}

TEST(Rfc4475, EveryMessageParsesPrintsAndParsesBack) {
    std::vector<std::string> files = corpusFiles();
    // The index must list exactly 50 messages; a changed index stops the test here, before any
    // message is parsed.
    ASSERT_EQ(files.size(), 50u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string data = readFile(file);
        ASSERT_FALSE(data.empty());
        // The C-string API sees the text up to its first NUL, as a received buffer would be handed over.
        if (sipMsgKindOf(data.c_str()) == SIP_MSG_RESPONSE) {
            Rsp rsp = parseRsp(data);
            ASSERT_NE(rsp, nullptr);
            std::string once = printed(rsp.get());
            Rsp again = parseRsp(once);
            ASSERT_NE(again, nullptr);
            if (bodyReadsBack(sipRspGetBody(rsp.get()), sipRspGetHdr(rsp.get(), SIP_HDR_CONTENT_LENGTH))) {
                // The second printing is compared with the first printing and not with the file,
                // because printing normalises spacing and header forms (for example, "CSeq:  4711
                // register " prints as "CSeq:4711 REGISTER").
                EXPECT_EQ(printed(again.get()), once);
            }
        } else {
            Req req = parseReq(data);
            ASSERT_NE(req, nullptr);
            std::string once = printed(req.get());
            Req again = parseReq(once);
            if (bodyReadsBack(sipReqGetBody(req.get()), sipReqGetHdr(req.get(), SIP_HDR_CONTENT_LENGTH))) {
                EXPECT_EQ(printed(again.get()), once);
            }
        }
    }
}

// Expected facts for one request file: a null callId skips the Call-ID check, and a bodyTextLength
// of -1 requires that the parser produce no body.
struct ReqFacts {
    const char* file;
    int method;
    const char* callId; // null: absent
    int maxForwards;
    // The value is compared exactly as the parser stores it, so a negative value such as ncl.dat's
    // -999 must survive as is.
    int contentLength;
    int bodyTextLength; // -1: no body
};

TEST(Rfc4475, RequestFactsOfTheModelledKinds) {
    const ReqFacts facts[] = {
        {"wsinv.dat", INVITE, "wsinv.ndaksdj@192.0.2.1", 68, 150, 150},
        {"esc01.dat", INVITE, "esc01.239409asdfakjkn23onasd0-3234", 87, 150, 150},
        {"dblreq.dat", REGISTER, "dblreq.0ha0isndaksdj99sdfafnl3lk233412", 8, 0, -1},
        {"transports.dat", OPTIONS, "transports.kijh4akdnaqjkwendsasfdj", 70, 0, -1},
        {"zeromf.dat", OPTIONS, "zeromf.jfasdlfnm2o2l43r5u0asdfas", 0, 0, -1},
        {"mpart01.dat", MESSAGE, "3d9485ad0c49859b@Zmx1ZmZ5LW1hYy0xNi5sb2NhbA..", 70, 553, 368},
        {"longreq.dat", INVITE, nullptr, 70, 150, 150},
        {"clerr.dat", INVITE, "clerr.0ha0isndaksdjweiafasdk3", 80, 9999, 154},
        {"ncl.dat", INVITE, "ncl.0ha0isndaksdj2193423r542w35", 254, -999, -1},
        {"esc02.dat", UNKN_METHOD, "esc02.asdfnqwo34rq23i34jrjasdcnl23nrlknsdf", 70, 0, -1},
        {"intmeth.dat", UNKN_METHOD, nullptr, -1, 0, -1}, // a NUL inside the To line ends the text
    };
    for (const ReqFacts& f : facts) {
        SCOPED_TRACE(f.file);
        Req req = parseReq(readFile(f.file));
        ASSERT_NE(sipReqGetReqLine(req.get()), nullptr);
        EXPECT_EQ(sipReqGetReqLine(req.get())->method, f.method);
        if (f.callId) {
            EXPECT_EQ(text(sipReqGetHdr(req.get(), SIP_HDR_CALL_ID)), f.callId);
        }
        // Max-Forwards and Content-Length are read through int pointers with no null check, so
        // every file in the table must yield both headers.
        EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_MAX_FORWARDS)), f.maxForwards);
        EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req.get(), SIP_HDR_CONTENT_LENGTH)), f.contentLength);
        SipBody* body = sipReqGetBody(req.get());
        if (f.bodyTextLength < 0) {
            EXPECT_EQ(body, nullptr);
        } else {
            ASSERT_NE(body, nullptr);
            // The body keeps the declared length even when its text is shorter. For example,
            // mpart01.dat stores length 553, while strlen finds 368 bytes before the first NUL.
            EXPECT_EQ(body->length, f.contentLength);
            EXPECT_EQ(std::strlen(body->text), static_cast<size_t>(f.bodyTextLength));
        }
    }
}

// Every valid message of the corpus: method, Call-ID and CSeq as RFC 3261 reads them.
TEST(Rfc4475, ValidMessagesSequencing) {
    struct Case {
        const char* file;
        int method; // -1: a response
        const char* callId;
        int seq;
        int cseqMethod;
        // A null cseqName means unknownMethod must also be null; the check below compares both
        // sides as "-" in that case.
        const char* cseqName; // the name an extension method keeps; null for a known one
    } cases[] = {
        {"wsinv.dat", INVITE, "wsinv.ndaksdj@192.0.2.1", 9, INVITE, nullptr},
        {"esc01.dat", INVITE, "esc01.239409asdfakjkn23onasd0-3234", 234234, INVITE, nullptr},
        {"escnull.dat", REGISTER, "escnull.39203ndfvkjdasfkq3w4otrq0adsfdfnavd", 14398234, REGISTER, nullptr},
        {"esc02.dat", UNKN_METHOD, "esc02.asdfnqwo34rq23i34jrjasdcnl23nrlknsdf", 29344, UNKN_METHOD,
         "RE%47IST%45R"},
        {"lwsdisp.dat", OPTIONS, "lwsdisp.1234abcd@funky.example.com", 60, OPTIONS, nullptr},
        {"longreq.dat", INVITE,
         "longreq."
         "onereallyreallyreallyreallyreallyreallyreallyreallyreallyreallyreallyreallyreallyreallyreallyreal"
         "lyreallyreallyreallyreallylongcallid",
         3882340, INVITE, nullptr},
        {"dblreq.dat", REGISTER, "dblreq.0ha0isndaksdj99sdfafnl3lk233412", 8, REGISTER, nullptr},
        {"semiuri.dat", OPTIONS, "semiuri.0ha0isndaksdj", 8, OPTIONS, nullptr},
        {"transports.dat", OPTIONS, "transports.kijh4akdnaqjkwendsasfdj", 60, OPTIONS, nullptr},
        {"mpart01.dat", MESSAGE, "3d9485ad0c49859b@Zmx1ZmZ5LW1hYy0xNi5sb2NhbA..", 1, MESSAGE, nullptr},
        {"badbranch.dat", OPTIONS, "badbranch.sadonfo23i420jv0as0derf3j3n", 8, OPTIONS, nullptr},
        {"unkscm.dat", OPTIONS, "unkscm.nasdfasser0q239nwsdfasdkl34", 3923423, OPTIONS, nullptr},
        {"novelsc.dat", OPTIONS, "novelsc.asdfasser0q239nwsdfasdkl34", 3923423, OPTIONS, nullptr},
        {"unksm2.dat", REGISTER, "unksm2.daksdj@hyphenated-host.example.com", 234902, REGISTER, nullptr},
        {"bext01.dat", OPTIONS, "bext01.0ha0isndaksdj", 8, OPTIONS, nullptr},
        {"invut.dat", INVITE, "invut.0ha0isndaksdjadsfij34n23d", 235448, INVITE, nullptr},
        {"regaut01.dat", REGISTER, "regaut01.0ha0isndaksdj", 9338, REGISTER, nullptr},
        {"zeromf.dat", OPTIONS, "zeromf.jfasdlfnm2o2l43r5u0asdfas", 39234321, OPTIONS, nullptr},
        {"cparam01.dat", REGISTER, "cparam01.70710@saturn.example.com", 2, REGISTER, nullptr},
        {"cparam02.dat", REGISTER, "cparam02.70710@saturn.example.com", 3, REGISTER, nullptr},
        {"regescrt.dat", REGISTER, "regescrt.k345asrl3fdbv@192.0.2.1", 14398234, REGISTER, nullptr},
        {"sdp01.dat", INVITE, "sdp01.ndaksdj9342dasdd", 8, INVITE, nullptr},
        {"inv2543.dat", INVITE, "inv2543.1717@ift.client.example.com", 56, INVITE, nullptr},
        {"unreason.dat", -1, "unreason.1234ksdfak3j2erwedfsASdf", 35, INVITE, nullptr},
        {"noreason.dat", -1, "noreason.asndj203insdf99223ndf", 35, INVITE, nullptr},
        {"bcast.dat", -1, "bcast.0384840201234ksdfak3j2erwedfsASdf", 35, INVITE, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string data = readFile(c.file);
        void* callId = nullptr;
        const SipCSeq* cseq = nullptr;
        // The Req and Rsp are declared outside the branch so that the message the callId and cseq
        // pointers come from stays alive through the checks below.
        Req req;
        Rsp rsp;
        if (c.method < 0) {
            rsp = parseRsp(data);
            ASSERT_NE(rsp, nullptr);
            callId = sipRspGetHdr(rsp.get(), SIP_HDR_CALL_ID);
            cseq = static_cast<const SipCSeq*>(sipRspGetHdr(rsp.get(), SIP_HDR_CSEQ));
        } else {
            req = parseReq(data);
            ASSERT_NE(sipReqGetReqLine(req.get()), nullptr);
            EXPECT_EQ(sipReqGetReqLine(req.get())->method, c.method);
            callId = sipReqGetHdr(req.get(), SIP_HDR_CALL_ID);
            cseq = static_cast<const SipCSeq*>(sipReqGetHdr(req.get(), SIP_HDR_CSEQ));
        }
        EXPECT_EQ(text(callId), c.callId);
        ASSERT_NE(cseq, nullptr);
        EXPECT_EQ(cseq->seq, c.seq);
        EXPECT_EQ(cseq->method, c.cseqMethod);
        // An extension method keeps its name exactly as written, so esc02.dat must carry its
        // escapes in the name, while every known method leaves unknownMethod null.
        EXPECT_EQ(std::string(cseq->unknownMethod ? cseq->unknownMethod : "-"),
                  c.cseqName ? c.cseqName : "-");
    }
}

TEST(Rfc4475, ResponseStatusLines) {
    struct Case {
        const char* file;
        const char* code;
        const char* reason;
    } cases[] = {
        {"noreason.dat", "100", ""},
        {"bigcode.dat", "4294967301", "better not break the receiver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Rsp rsp = parseRsp(readFile(c.file));
        ASSERT_NE(rsp, nullptr);
        // The status code is compared as text, so a value above the 32-bit range, such as
        // 4294967301, must pass through unchanged.
        EXPECT_STREQ(sipRspGetStatusLine(rsp.get())->statusCode, c.code);
        EXPECT_STREQ(sipRspGetStatusLine(rsp.get())->reason, c.reason);
    }
    // A reason phrase of UTF-8 and reserved characters is kept byte for byte.
    std::string unreason = readFile("unreason.dat");
    Rsp rsp = parseRsp(unreason);
    ASSERT_NE(rsp, nullptr);
    // The expected reason is cut straight from the file's first line, up to its CRLF, so any byte
    // the parser changed would show; the fixed length of 74 is a second check on the same text.
    EXPECT_EQ(std::string(sipRspGetStatusLine(rsp.get())->reason),
              unreason.substr(12, unreason.find("\r\n") - 12));
    EXPECT_EQ(std::strlen(sipRspGetStatusLine(rsp.get())->reason), 74u);
}

TEST(Rfc4475, LongLinesTravelWhole) {
    std::string data = readFile("longreq.dat");
    // The search starts at a CRLF so that it matches a line beginning with "F: "; the +2 skips
    // that CRLF, and the substring keeps the line's own CRLF.
    size_t start = data.find("\r\nF: ") + 2;
    std::string fromLine = data.substr(start, data.find("\r\n", start) + 2 - start);
    // This guard confirms that the long line was found, not some short match.
    ASSERT_GT(fromLine.size(), 590u);
    Req req = parseReq(data);
    // The whole line, CRLF included, must appear inside the text stored under SIP_HDR_UNKNOWN, and
    // it must also appear byte for byte in the printed message.
    EXPECT_NE(text(sipReqGetHdr(req.get(), SIP_HDR_UNKNOWN)).find(fromLine), std::string::npos);
    EXPECT_NE(printed(req.get()).find(fromLine), std::string::npos);
}
} // namespace
