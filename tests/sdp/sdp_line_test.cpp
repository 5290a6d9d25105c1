// Single lines: parse, print back, error codes, and the limits of the record arrays.
#include "sdp/sdp_line.h"
#include "sdp/sdp_result.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {
// Parses line with the parser of its letter and prints the record back; "<rc>" when either fails.
template <typename Record>
std::string roundTrip(int (*parse)(const char*, Record*), int (*print)(const Record*, char*, int*),
                      const std::string& line) {
    // The record is value-initialised, so the printer sees zeros in any field the parser leaves
    // unset.
    Record r{};
    int rc = parse(line.c_str(), &r);
    // Gives the same "<5053>" form the error table expects.
    if (rc != 0) return "<" + std::to_string(rc) + ">";
    char buffer[1024];
    int size = sizeof buffer;
    // size goes in as the buffer's capacity and comes back as the printed length without the NUL,
    // which is why the string is built from size.
    rc = print(&r, buffer, &size);
    return rc == 0 ? std::string(buffer, static_cast<size_t>(size)) : "<print " + std::to_string(rc) + ">";
}

std::string reprint(const std::string& line) {
    // An empty line yields its terminating '\0' here and falls through to "<no parser>".
    switch (line[0]) {
    case 'o':
        return roundTrip(sdpToParse, sdpTo2Str, line);
    case 'c':
        return roundTrip(sdpTcParse, sdpTc2Str, line);
    case 'b':
        return roundTrip(sdpTbParse, sdpTb2Str, line);
    case 't':
        return roundTrip(sdpTtParse, sdpTt2Str, line);
    case 'r':
        return roundTrip(sdpTrParse, sdpTr2Str, line);
    case 'z':
        return roundTrip(sdpTzParse, sdpTz2Str, line);
    case 'k':
        return roundTrip(sdpTkParse, sdpTk2Str, line);
    case 'a':
        return roundTrip(sdpTaParse, sdpTa2Str, line);
    case 'm':
        return roundTrip(sdpTmParse, sdpTm2Str, line);
    default:
        return "<no parser>";
    }
}

struct LineCase {
    const char* line;   // input, given to the parser of its first letter
    const char* result; // expected printed line, or "<code>"
};

// GoogleTest calls this to name a failing parameter, so the input line is shown instead of raw
// bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.line;
}

class SdpLineTable : public ::testing::TestWithParam<LineCase> {};
} // namespace

TEST_P(SdpLineTable, ParsesAndPrints) {
    EXPECT_EQ(reprint(GetParam().line), GetParam().result) << GetParam().line;
}

// Printing normalises the text: runs of blanks and tabs become one space, the line always ends in
// "\r\n", and words after the c= address are dropped. Origin ids keep their low 32 bits, so
// 1598875389963 - 372 * 4294967296 = 1147555851, and 4294967297 gives 1. The media line keeps only
// its first eight formats rather than being refused.
INSTANTIATE_TEST_SUITE_P(
    RoundTrips, SdpLineTable,
    ::testing::Values(
        LineCase{"o=- 1851329045 1307693347 IN IP4 192.168.1.100\r\n",
                 "o=- 1851329045 1307693347 IN IP4 192.168.1.100\r\n"},
        LineCase{"o=jdoe\t2890844526  2890842807 IN IP4 10.47.16.5\n",
                 "o=jdoe 2890844526 2890842807 IN IP4 10.47.16.5\r\n"},
        // Ids longer than 32 bits (NTP times, milliseconds) keep their low 32 bits.
        LineCase{"o=- 1598875389963 4294967297 IN IP4 198.51.100.7\r\n",
                 "o=- 1147555851 1 IN IP4 198.51.100.7\r\n"},
        LineCase{"o=- 1 2 IN IP6 2001:db8::10\r\n", "o=- 1 2 IN IP6 2001:db8::10\r\n"},
        LineCase{"c=IN IP4 224.2.36.42/127/3\r\n", "c=IN IP4 224.2.36.42/127/3\r\n"},
        LineCase{"c=IN IP6 FF15::101/3\r\n", "c=IN IP6 FF15::101/3\r\n"},
        LineCase{"c=IN IP4 10.0.0.1 trailing words\r\n", "c=IN IP4 10.0.0.1\r\n"},
        LineCase{"b=AS:64\r\n", "b=AS:64\r\n"}, LineCase{"b=X-YZ:128\r\n", "b=X-YZ:128\r\n"},
        LineCase{"t=3034423619 3042462419\r\n", "t=3034423619 3042462419\r\n"},
        LineCase{"r=7d 1h 0 25h\r\n", "r=7d 1h 0 25h\r\n"},
        LineCase{"z=2882844526 -1h 2898848070 0\r\n", "z=2882844526 -1h 2898848070 0\r\n"},
        LineCase{"k=prompt\r\n", "k=prompt\r\n"},
        LineCase{"k=uri:http://keys.example.com/k1\r\n", "k=uri:http://keys.example.com/k1\r\n"},
        LineCase{"a=sendrecv\r\n", "a=sendrecv\r\n"}, LineCase{"a=sendrecv", "a=sendrecv\r\n"},
        LineCase{"a=rtpmap:0 PCMU/8000\r\n", "a=rtpmap:0 PCMU/8000\r\n"},
        // A value that holds line prefixes is split and joined again unchanged.
        LineCase{"a=fmtp:96 useinbandfec=1;mode=30\r\n", "a=fmtp:96 useinbandfec=1;mode=30\r\n"},
        LineCase{"a=rtcp-fb:*  ccm\ttmmbr\r\n", "a=rtcp-fb:* ccm tmmbr\r\n"},
        LineCase{"m=audio 49170/2 RTP/AVP 0 8\r\n", "m=audio 49170/2 RTP/AVP 0 8\r\n"},
        LineCase{"m=audio $ RTP/AVP 0\r\n", "m=audio $ RTP/AVP 0\r\n"},
        LineCase{"m=video 0 udp\r\n", "m=video 0 udp\r\n"},
        LineCase{"m=audio 7078 RTP/AVP 96 97 98 0 8 18 101 99 100 13\r\n",
                 "m=audio 7078 RTP/AVP 96 97 98 0 8 18 101 99\r\n"}));

// Each code names the field that failed: for o=, 5053 is an empty user and 5054 a bad or missing
// session id. The address after "IP4" is not checked, so "/h" is accepted. An r= line without
// offsets is refused at parse time because its printer would refuse it anyway.
INSTANTIATE_TEST_SUITE_P(
    ErrorCodes, SdpLineTable,
    ::testing::Values(
        LineCase{"o= 1 2 IN IP4 h\r\n", "<5053>"}, LineCase{"o=u\r\n", "<5054>"},
        LineCase{"o=u x1 2 IN IP4 h\r\n", "<5054>"}, LineCase{"o=u 1 \r\n", "<5055>"},
        LineCase{"o=u 1 2 in IP4 h\r\n", "<5056>"}, LineCase{"o=u 1 2 IN IPX h\r\n", "<5057>"},
        LineCase{"o=u 1 2 IN IP4\r\n", "<5058>"}, LineCase{"o=u 1 2 IN IP4 /h\r\n", "o=u 1 2 IN IP4 /h\r\n"},
        LineCase{"o=u 1:2 IN IP4 h\r\n", "<5051>"}, LineCase{"c=IN:IP4 h\r\n", "<5101>"},
        LineCase{"c=ATM IP4 h\r\n", "<5103>"}, LineCase{"c=IN ip4 h\r\n", "<5104>"},
        LineCase{"c=IN IP4 \r\n", "<5105>"}, LineCase{"c=IN IP4 h/x\r\n", "<5106>"},
        LineCase{"c=IN IP4 h/1/\r\n", "<5107>"}, LineCase{"b=\r\n", "<5401>"},
        LineCase{"b=TIAS:64000\r\n", "<5403>"}, LineCase{"b=AS 64\r\n", "<5403>"},
        LineCase{"b=AS:\r\n", "<5404>"}, LineCase{"b=AS:99999999999\r\n", "<5404>"},
        LineCase{"t=\r\n", "<5303>"}, LineCase{"t=0\r\n", "<5304>"}, LineCase{"t=0/0\r\n", "<5301>"},
        LineCase{"r=\r\n", "<5153>"}, LineCase{"r=7d\r\n", "<5154>"}, LineCase{"r=7d 1h 0 \r\n", "<5155>"},
        LineCase{"r=7d 1h\r\n", "<5155>"}, // an r= line without offsets could not be printed
        LineCase{"z=1\r\n", "<5203>"}, LineCase{"z=1 2 3\r\n", "<5203>"}, LineCase{"z=1:2\r\n", "<5201>"},
        LineCase{"k=magic:x\r\n", "<5353>"}, LineCase{"k=clear\r\n", "<5354>"},
        LineCase{"k=clear:\r\n", "<5354>"}, LineCase{"a=\r\n", "<5253>"}, LineCase{"a=:x\r\n", "<5253>"},
        LineCase{"m=text 9 RTP/AVP 0\r\n", "<5703>"}, LineCase{"m=audio\r\n", "<5704>"},
        LineCase{"m=audio 70000 RTP/AVP 0\r\n", "<5704>"}, LineCase{"m=audio 9/ RTP/AVP 0\r\n", "<5705>"},
        LineCase{"m=audio 9 RTP/SAVP 0\r\n", "<5706>"}, LineCase{"m=audio 9 RTP/AVP 0 x\r\n", "<5707>"},
        LineCase{"m=audio 9 RTP/AVP 0 \r\n", "<5707>"}));

TEST(SdpLine, EmptyTextOrAnotherLinesPrefix) {
    SdpTo o{};
    SdpTm m{};
    SdpTa a{};
    // Empty text fails as a structural error, and a line with another letter fails as a prefix
    // error.
    EXPECT_EQ(sdpToParse("", &o), SDP_TO_ERR_STRUCT);
    EXPECT_EQ(sdpToParse("s=x\r\n", &o), SDP_TO_ERR_PREFIX);
    EXPECT_EQ(sdpTmParse("a=x\r\n", &m), SDP_TM_ERR_PREFIX);
    // Leading white space is not skipped, so it also counts as a wrong prefix.
    EXPECT_EQ(sdpTaParse(" a=x\r\n", &a), SDP_TA_ERR_PREFIX);
}

TEST(SdpLine, AttributeWithOnlyANameHasAnEmptyValueWhenTheLineEnds) {
    SdpTa a{};
    // With a line end present, SDP_TA_VALUE is set even though the value is empty. Without a line
    // end, as with "a=recvonly", the flags stay 0.
    ASSERT_EQ(sdpTaParse("a=sendrecv\r\n", &a), 0);
    EXPECT_EQ(a.flags, SDP_TA_VALUE);
    EXPECT_STREQ(a.name, "sendrecv");
    EXPECT_STREQ(a.value, "");
    ASSERT_EQ(sdpTaParse("a=rtpmap:0 PCMU/8000\r\n", &a), 0);
    EXPECT_STREQ(a.name, "rtpmap");
    // The value keeps the ":" that separates it from the name.
    EXPECT_STREQ(a.value, ":0 PCMU/8000");
    ASSERT_EQ(sdpTaParse("a=recvonly", &a), 0);
    EXPECT_EQ(a.flags, 0);
}

TEST(SdpLine, MediaAndConnectionFields) {
    SdpTm m{};
    ASSERT_EQ(sdpTmParse("m=audio 49170/2 RTP/AVP 0 8\r\n", &m), 0);
    EXPECT_EQ(m.media, SDP_MEDIA_AUDIO);
    EXPECT_EQ(m.port, 49170);
    EXPECT_EQ(m.flags, SDP_TM_PORT_COUNT);
    EXPECT_EQ(m.portCount, 2);
    EXPECT_EQ(m.transport, SDP_TRANSPORT_RTPAVP);
    ASSERT_EQ(m.formatCount, 2);
    EXPECT_EQ(m.formats[1], 8);
    ASSERT_EQ(sdpTmParse("m=audio $ RTP/AVP 0\r\n", &m), 0);
    // A "$" port sets SDP_TM_PORT_DOLLAR and stores 0 as the port.
    EXPECT_EQ(m.flags, SDP_TM_PORT_DOLLAR);
    EXPECT_EQ(m.port, 0);

    SdpTc c{};
    ASSERT_EQ(sdpTcParse("c=IN IP4 224.2.1.1/127/3\r\n", &c), 0);
    // Each optional "/" field sets its own flag; a plain address clears both.
    EXPECT_EQ(c.flags, SDP_TC_TTL | SDP_TC_COUNT);
    EXPECT_EQ(c.ttl, 127);
    EXPECT_EQ(c.count, 3);
    EXPECT_STREQ(c.address, "224.2.1.1");
    ASSERT_EQ(sdpTcParse("c=IN IP6 2001:db8::1\r\n", &c), 0);
    EXPECT_STREQ(c.address, "2001:db8::1");
    EXPECT_EQ(c.flags, 0);
}

TEST(SdpLine, FailedParseLeavesTheRecordAlone) {
    SdpTm m{};
    m.port = 1234;
    EXPECT_EQ(sdpTmParse("m=audio 9 RTP/AVP 0 x\r\n", &m), SDP_TM_ERR_FORMAT);
    // A refused line leaves the record untouched, as the port of 1234 shows.
    EXPECT_EQ(m.port, 1234);
    // A null line or a null record gives SDP_ERR_NULL_ARG.
    EXPECT_EQ(sdpTmParse(nullptr, &m), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpTmParse("m=audio 9 RTP/AVP 0", nullptr), SDP_ERR_NULL_ARG);
}

// Values as long as their arrays allow parse; one more character is refused, never written past.
TEST(SdpLine, ValuesLongerThanTheirArraysAreRefused) {
    struct Limit {
        std::string before, after;
        int longest; // characters that fit
        std::function<int(const char*)> parse;
    };
    auto o = [](const char* l) {
        SdpTo r;
        return sdpToParse(l, &r);
    };
    auto c = [](const char* l) {
        SdpTc r;
        return sdpTcParse(l, &r);
    };
    auto b = [](const char* l) {
        SdpTb r;
        return sdpTbParse(l, &r);
    };
    auto t = [](const char* l) {
        SdpTt r;
        return sdpTtParse(l, &r);
    };
    auto r = [](const char* l) {
        SdpTr x;
        return sdpTrParse(l, &x);
    };
    auto z = [](const char* l) {
        SdpTz x;
        return sdpTzParse(l, &x);
    };
    auto k = [](const char* l) {
        SdpTk x;
        return sdpTkParse(l, &x);
    };
    auto a = [](const char* l) {
        SdpTa x;
        return sdpTaParse(l, &x);
    };
    // For each field, the text before and after it is fixed and the field is filled with longest
    // 'x' characters, which must pass; one more must fail with -1. The fmtp case allows 126
    // because the stored value also holds the ':', giving 127 characters.
    const Limit limits[] = {
        {"o=", " 1 2 IN IP4 h\r\n", 127, o},
        {"o=u 1 2 IN IP4 ", "\r\n", 127, o},
        {"c=IN IP4 ", "/1\r\n", 127, c},
        {"b=X-", ":1\r\n", 33, b},
        {"t=", " 0\r\n", 63, t},
        {"t=0 ", "\r\n", 63, t},
        {"r=", " 1h 0\r\n", 63, r},
        {"r=7d 1h 0 ", "\r\n", 63, r},
        {"z=", " -1h\r\n", 63, z},
        {"k=clear:", "\r\n", 63, k},
        {"a=", ":1\r\n", 31, a},
        {"a=fmtp:", "\r\n", 126, a}, // the value keeps its ":"
    };
    for (const Limit& l : limits) {
        std::string fits = l.before + std::string(static_cast<size_t>(l.longest), 'x') + l.after;
        std::string over = l.before + std::string(static_cast<size_t>(l.longest) + 1, 'x') + l.after;
        EXPECT_EQ(l.parse(fits.c_str()), 0) << fits;
        EXPECT_EQ(l.parse(over.c_str()), -1) << over;
    }

    SdpTr rep{};
    // Eight offsets fit in an r= record and a ninth is refused; z= allows eight time/offset pairs
    // in the same way.
    EXPECT_EQ(sdpTrParse("r=7d 1h 1 2 3 4 5 6 7 8\r\n", &rep), 0);
    EXPECT_EQ(rep.offsetCount, 8);
    EXPECT_EQ(sdpTrParse("r=7d 1h 1 2 3 4 5 6 7 8 9\r\n", &rep), -1);
    SdpTz zone{};
    EXPECT_EQ(sdpTzParse("z=1 a 2 b 3 c 4 d 5 e 6 f 7 g 8 h\r\n", &zone), 0);
    EXPECT_EQ(zone.pairCount, 8);
    EXPECT_EQ(sdpTzParse("z=1 a 2 b 3 c 4 d 5 e 6 f 7 g 8 h 9 i\r\n", &zone), -1);
}

TEST(SdpLine, PrintersRefuseRecordsTheyCannotWrite) {
    char buffer[512];
    int size = sizeof buffer;
    // Every printer refuses enum values outside its tables, r= records with no offsets or too
    // many, an empty z= record, and null arguments, always with -1.
    SdpTo o{"u", 1, 2, SDP_NETTYPE_IN, 3, "h"}; // address type beyond its table
    EXPECT_EQ(sdpTo2Str(&o, buffer, &size), -1);
    SdpTc c{0, 2, SDP_ADDRTYPE_IP4, "h", 0, 0};
    EXPECT_EQ(sdpTc2Str(&c, buffer, &size), -1);
    SdpTb b{4, "", 1};
    EXPECT_EQ(sdpTb2Str(&b, buffer, &size), -1);
    SdpTk k{5, ""};
    EXPECT_EQ(sdpTk2Str(&k, buffer, &size), -1);
    SdpTm m{};
    m.media = 5;
    EXPECT_EQ(sdpTm2Str(&m, buffer, &size), -1);
    m.media = SDP_MEDIA_AUDIO;
    m.transport = 3;
    EXPECT_EQ(sdpTm2Str(&m, buffer, &size), -1);
    m.transport = SDP_TRANSPORT_RTPAVP;
    m.formatCount = SDP_MAX_FORMATS + 1;
    EXPECT_EQ(sdpTm2Str(&m, buffer, &size), -1);
    SdpTr r{"7d", "1h", {}, 0};
    EXPECT_EQ(sdpTr2Str(&r, buffer, &size), -1);
    r.offsetCount = SDP_MAX_OFFSETS + 1;
    EXPECT_EQ(sdpTr2Str(&r, buffer, &size), -1);
    SdpTz z{};
    EXPECT_EQ(sdpTz2Str(&z, buffer, &size), -1);
    SdpTa a{};
    EXPECT_EQ(sdpTa2Str(&a, nullptr, &size), -1);
    EXPECT_EQ(sdpTa2Str(&a, buffer, nullptr), -1);
    EXPECT_EQ(sdpTa2Str(nullptr, buffer, &size), -1);
}

TEST(SdpLine, PrinterReadsNoFurtherThanAnUnterminatedArray) {
    SdpTa a{};
    a.flags = SDP_TA_VALUE;
    // Neither array holds a NUL, so the printer has to stop at each array's size: 32 characters of
    // name and 128 of value.
    std::memset(a.name, 'n', sizeof a.name);
    std::memset(a.value, 'v', sizeof a.value);
    char buffer[512];
    int size = sizeof buffer;
    ASSERT_EQ(sdpTa2Str(&a, buffer, &size), 0);
    EXPECT_EQ(std::string(buffer), "a=" + std::string(32, 'n') + std::string(128, 'v') + "\r\n");
}

TEST(SdpLine, PrinterFollowsTheBufferProtocol) {
    SdpTa a{SDP_TA_VALUE, "ptime", ":20"};
    char buffer[16];
    int size = 5;
    // A buffer that is too small gets SDP_ERR_BUF_SMALL, and size returns what is needed including
    // the NUL (13). The buffer holds what fitted, still terminated: 4 characters and a NUL in 5
    // bytes.
    EXPECT_EQ(sdpTa2Str(&a, buffer, &size), SDP_ERR_BUF_SMALL);
    EXPECT_EQ(size, 13); // "a=ptime:20\r\n" and its NUL
    EXPECT_STREQ(buffer, "a=pt");
    // The retry with size 13 succeeds, and size now counts 12 characters without the NUL.
    EXPECT_EQ(sdpTa2Str(&a, buffer, &size), 0);
    EXPECT_EQ(size, 12);
    EXPECT_STREQ(buffer, "a=ptime:20\r\n");
}
