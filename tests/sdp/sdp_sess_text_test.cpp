// Whole descriptions: line order, the quiet stop, failures, the lines left out, print and copy.
#include "sdp_test_util.h"

#include <gtest/gtest.h>
#include <string>

namespace {
// Every line kind, in the order the printer writes them.
const std::string kEveryLine = "v=0\r\n"
                               "o=jdoe 2890844526 2890842807 IN IP4 10.47.16.5\r\n"
                               "s=SDP Seminar\r\n"
                               "i=A Seminar on the session description protocol\r\n"
                               "u=http://www.example.com/seminars/sdp.pdf\r\n"
                               "e=j.doe@example.com (Jane Doe)\r\n"
                               "e=j.roe@example.com\r\n"
                               "p=+1 617 555-6011\r\n"
                               "c=IN IP4 224.2.17.12/127\r\n"
                               "b=CT:128\r\n"
                               "b=X-YZ:256\r\n"
                               "t=2873397496 2873404696\r\n"
                               "r=7d 1h 0 25h\r\n"
                               "t=0 0\r\n"
                               "z=2882844526 -1h 2898848070 0\r\n"
                               "k=clear:secret\r\n"
                               "a=recvonly\r\n"
                               "m=audio 49170 RTP/AVP 0\r\n"
                               "i=voice\r\n"
                               "c=IN IP4 224.2.17.12/127\r\n"
                               "c=IN IP4 224.2.17.13/127\r\n"
                               "b=AS:64\r\n"
                               "k=prompt\r\n"
                               "a=rtpmap:0 PCMU/8000\r\n"
                               "m=video 51372/2 RTP/AVP 99\r\n"
                               "a=rtpmap:99 h263-1998/90000\r\n";

// Gives the port of the index-th media description, or -1 when sdpMsessGetTm reports any failure.
int mediaPort(const SdpSess* s, int index) {
    SdpTm m{};
    return sdpMsessGetTm(sdpSessGetMsessAt(s, index), &m) == 0 ? m.port : -1;
}
} // namespace

// Parsing and printing round-trip byte for byte, so the printer's order must match the order the
// parser accepts; the counts check two e=, two t= with one r= on the first, and two c= in the
// first media description.
TEST(SdpSessText, EveryLineKindPrintsBackUnchanged) {
    SdpSessPtr s = sdpParsed(kEveryLine);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, 0x1fff);
    EXPECT_EQ(sdpSessGetTeSize(s.get()), 2);
    EXPECT_EQ(sdpSessGetTsessSize(s.get()), 2);
    EXPECT_EQ(sdpTsessGetTrSize(sdpSessGetTsessAt(s.get(), 0)), 1);
    EXPECT_EQ(sdpTsessGetTrSize(sdpSessGetTsessAt(s.get(), 1)), 0);
    ASSERT_EQ(sdpSessGetMsessSize(s.get()), 2);
    EXPECT_EQ(sdpMsessGetTcSize(sdpSessGetMsessAt(s.get(), 0)), 2);
    EXPECT_EQ(sdpPrinted(s.get()), kEveryLine);
}

// The last line may lack a line break; the t= still parses, and no media follows it.
TEST(SdpSessText, DescriptionEndingWithATimeLine) {
    SdpSessPtr s = sdpParsed("v=0\r\no=- 1 1 IN IP4 h\r\ns=-\r\nt=3034423619 3042462419");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(sdpSessGetTsessSize(s.get()), 1);
    SdpTt t{};
    ASSERT_EQ(sdpTsessGetTt(sdpSessGetTsessAt(s.get(), 0), &t), 0);
    EXPECT_STREQ(t.stop, "3042462419");
    EXPECT_EQ(sdpSessGetMsessSize(s.get()), 0);
}

// A lone LF or a lone CR ends a line on input, while the printer writes CRLF.
TEST(SdpSessText, LineBreaksMayBeLfOrCr) {
    for (const char* brk : {"\n", "\r"}) {
        std::string text =
            std::string("v=0") + brk + "s=-" + brk + "m=audio 9 RTP/AVP 0" + brk + "a=sendrecv";
        SdpSessPtr s = sdpParsed(text);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(sdpPrinted(s.get()), "v=0\r\ns=-\r\nm=audio 9 RTP/AVP 0\r\na=sendrecv\r\n");
    }
}

// Runs of spaces and tabs inside a value collapse to a single space.
TEST(SdpSessText, WhiteSpaceRunsBecomeOneSpace) {
    SdpSessPtr s = sdpParsed("v=0\r\ns=two   words\t here\r\n");
    ASSERT_NE(s, nullptr);
    char name[32];
    int size = sizeof name;
    ASSERT_EQ(sdpSessGetTs(s.get(), name, &size), 0);
    EXPECT_STREQ(name, "two words here");
}

// The first line out of place ends the description; what came before is kept.
TEST(SdpSessText, OutOfPlaceLineEndsParsingQuietly) {
    // In the first case e= may not follow c=, so parsing stops there and the later m= is lost too;
    // a repeated s=, r= before any t=, r= after a=, c= after a media a=, s= after m=, empty or
    // indented lines, unknown kinds and a second v= stop it in the same way.
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {
        {"v=0\r\nc=IN IP4 h\r\ne=x@y\r\nm=audio 9 RTP/AVP 0\r\n", "v=0\r\nc=IN IP4 h\r\n"},
        {"v=0\r\ns=a\r\ns=b\r\n", "v=0\r\ns=a\r\n"},
        {"v=0\r\nr=7d 1h 0\r\n", "v=0\r\n"},
        {"v=0\r\nt=0 0\r\na=x\r\nr=7d 1h 0\r\n", "v=0\r\nt=0 0\r\na=x\r\n"},
        {"v=0\r\nm=audio 9 RTP/AVP 0\r\na=x\r\nc=IN IP4 h\r\n", "v=0\r\nm=audio 9 RTP/AVP 0\r\na=x\r\n"},
        {"v=0\r\nm=audio 9 RTP/AVP 0\r\ns=late\r\n", "v=0\r\nm=audio 9 RTP/AVP 0\r\n"},
        {"v=0\r\ns=-\r\n\r\nm=audio 9 RTP/AVP 0\r\n", "v=0\r\ns=-\r\n"},          // an empty line
        {"v=0\r\ns=-\r\n i=folded\r\nm=audio 9 RTP/AVP 0\r\n", "v=0\r\ns=-\r\n"}, // a line starting blank
        {"v=0\r\ns=-\r\nx=unknown\r\n", "v=0\r\ns=-\r\n"},
        {"v=0\r\ns=-\r\nv=0\r\n", "v=0\r\ns=-\r\n"},
    };
    // Every case must still yield a session, and the failure message names the case by its text.
    for (const Case& c : cases) {
        SdpSessPtr s = sdpParsed(c.text);
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(sdpPrinted(s.get()), c.printed) << c.text;
    }
}

// Unlike a line out of place, a line in its place that fails its own parser drops the whole
// session; a leading blank fails only on the first line, where later it stops parsing quietly.
TEST(SdpSessText, LineThatFailsItsParserGivesNull) {
    const char* texts[] = {
        "",
        "s=no version\r\n",
        "v=x\r\n",
        " v=0\r\n",
        "v=0\r\no=- 1 1 in IP4 h\r\n",
        "v=0\r\ns=\r\n",
        "v=0\r\nt=0 0\r\nr=7d 1h\r\n",
        "v=0\r\nb=AS\r\n",
        "v=0\r\nb=TIAS:fast\r\n",
        "v=0\r\nm=audio 9 RTP/AVP 0\r\nc=IN IP4\r\n",
        "v=0\r\nm=audio 9 RTP/AVP 0\r\na=\r\n",
        "v=0\r\nm=audio 9 RTP/AVP 0\r\nm=image 9 udptl t38\r\n",
    };
    for (const char* text : texts)
        EXPECT_EQ(sdpParsed(text), nullptr) << text;
    EXPECT_EQ(sdpSessNewFromText(nullptr), nullptr);
}

// Peers add b= modifiers the model has no index for, several b= lines per media description and long
// attributes: only those lines are left out.
TEST(SdpSessText, LinesTheModelCannotHoldAreLeftOut) {
    // The 130-character fmtp line and the session attribute with a 40-character name are dropped,
    // while the a= lines after them are kept.
    const std::string longFmtp = "a=fmtp:125 " + std::string(130, 'p') + "\r\n";
    SdpSessPtr s = sdpParsed("v=0\r\n"
                             "s=-\r\n"
                             "b=TIAS:2048000\r\n"
                             "b=AS:2048\r\n"
                             "b=RR:0\r\n"
                             "t=0 0\r\n"
                             "a=" +
                             std::string(40, 'n') +
                             "\r\n"
                             "a=tool:x\r\n"
                             "m=audio 5004 RTP/AVP 0\r\n"
                             "c=IN IP4 10.0.0.5\r\n"
                             "b=TIAS:64000\r\n"
                             "b=AS:64\r\n"
                             "b=CT:99\r\n" +
                             longFmtp + "a=sendrecv\r\n");
    ASSERT_NE(s, nullptr);
    // The media description holds one b=, so CT:99 after AS:64 is dropped; TIAS and RR have no
    // index and are dropped at both levels.
    EXPECT_EQ(sdpPrinted(s.get()),
              "v=0\r\ns=-\r\nb=AS:2048\r\nt=0 0\r\na=tool:x\r\n"
              "m=audio 5004 RTP/AVP 0\r\nc=IN IP4 10.0.0.5\r\nb=AS:64\r\na=sendrecv\r\n");
}

TEST(SdpSessText, PrintIntoTooSmallBufferAsksForTheSizeNeeded) {
    SdpSessPtr s = sdpParsed(kEveryLine);
    ASSERT_NE(s, nullptr);
    char small[16];
    int size = sizeof small;
    // With 16 bytes the printer fills 15 characters and a NUL and reports the full length plus
    // one.
    ASSERT_EQ(sdpSess2Str(s.get(), small, &size), SDP_ERR_BUF_SMALL);
    EXPECT_EQ(size, static_cast<int>(kEveryLine.size()) + 1);
    EXPECT_EQ(std::string(small), kEveryLine.substr(0, 15));
    std::string buffer(static_cast<size_t>(size), '\0');
    // A second call with exactly that size succeeds and rewrites size to the length without the
    // NUL.
    ASSERT_EQ(sdpSess2Str(s.get(), buffer.data(), &size), 0);
    EXPECT_EQ(size, static_cast<int>(kEveryLine.size()));
    EXPECT_EQ(buffer.c_str(), kEveryLine);
}

TEST(SdpSessText, TimeAndMediaDescriptionPrinters) {
    SdpSessPtr s = sdpParsed(kEveryLine);
    ASSERT_NE(s, nullptr);
    char buffer[256];
    int size = sizeof buffer;
    // Time and media descriptions print alone with only their own lines; a null media description
    // gives -1.
    ASSERT_EQ(sdpTsess2Str(sdpSessGetTsessAt(s.get(), 0), buffer, &size), 0);
    EXPECT_STREQ(buffer, "t=2873397496 2873404696\r\nr=7d 1h 0 25h\r\n");
    size = sizeof buffer;
    ASSERT_EQ(sdpMsess2Str(sdpSessGetMsessAt(s.get(), 1), buffer, &size), 0);
    EXPECT_STREQ(buffer, "m=video 51372/2 RTP/AVP 99\r\na=rtpmap:99 h263-1998/90000\r\n");
    EXPECT_EQ(sdpMsess2Str(nullptr, buffer, &size), -1);
}

TEST(SdpSessText, DupIsAnIndependentCopy) {
    SdpSessPtr s = sdpParsed(kEveryLine);
    ASSERT_NE(s, nullptr);
    SdpSessPtr copy(sdpSessDup(s.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sdpPrinted(copy.get()), kEveryLine);
    // Deleting media from the original must leave the copy's first port at 49170.
    ASSERT_EQ(sdpSessDelMsessAt(s.get(), 0), 0);
    EXPECT_EQ(mediaPort(copy.get(), 0), 49170);

    // Longer than the first print buffer.
    std::string big = "v=0\r\nm=audio 9 RTP/AVP 0\r\n";
    // Forty candidate lines, and the copy must still print exactly the source text.
    for (int i = 0; i < 40; ++i)
        big += "a=candidate:" + std::to_string(i) + " 1 UDP 2130706431 10.0.0.1 9 typ host\r\n";
    SdpSessPtr large = sdpParsed(big);
    ASSERT_NE(large, nullptr);
    SdpSessPtr largeCopy(sdpSessDup(large.get()));
    ASSERT_NE(largeCopy, nullptr);
    EXPECT_EQ(sdpPrinted(largeCopy.get()), big);
}

TEST(SdpSessText, UnprintableSessionFailsToPrintAndToCopy) {
    SdpSessPtr s(sdpSessNew());
    ASSERT_NE(s, nullptr);
    SdpTo o{"u", 1, 1, SDP_NETTYPE_IN, 7, "h"};
    ASSERT_EQ(sdpSessSetTo(s.get(), &o), 0);
    char buffer[128];
    int size = sizeof buffer;
    // The printer refuses this o=, and dup fails for such a session as it does for null.
    EXPECT_EQ(sdpSess2Str(s.get(), buffer, &size), -1);
    EXPECT_EQ(sdpSessDup(s.get()), nullptr);
    EXPECT_EQ(sdpSessDup(nullptr), nullptr);
}
