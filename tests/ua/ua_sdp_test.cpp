// The offer, the codec mask and what is read from the peer's description.
#include "sdp/sdp_text.h"
#include "ua/ua_sdp.h"
#include "ua_fixture.h"

namespace {
// Builds a minimal description in front of the media: version, origin, name, the optional
// session-level connection line and timing. An empty sessionConnection leaves only media-level
// addresses.
SdpSess* parse(const std::string& media, const std::string& sessionConnection = "c=IN IP4 10.0.0.9\r\n") {
    std::string text =
        "v=0\r\no=bob 1 1 IN IP4 10.0.0.9\r\ns=-\r\n" + sessionConnection + "t=0 0\r\n" + media;
    SdpSess* sdp = sdpSessNewFromText(text.c_str());
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; the text is printed if parsing fails.
    EXPECT_NE(sdp, nullptr) << text;
    return sdp;
}
} // namespace

// The cases show mask bits giving payload types in bit order. 27 is bits 1, 2, 8 and 16, giving 0
// 8 4 18. 31 adds bit 4, which puts 3 between 8 and 4. Each type is followed by a space.
TEST(UaSdp, CodecListOfTheMask) {
    struct Case {
        int mask;
        int result;
        const char* list;
    } cases[] = {
        {27, 0, "0 8 4 18 "}, {31, 0, "0 8 3 4 18 "},  {1, 0, "0 "},
        {16, 0, "18 "},       {0, UA_CODEC_EMPTY, ""}, {32, UA_CODEC_EMPTY, ""},
    };
    for (const Case& c : cases) {
        char list[33] = "";
        EXPECT_EQ(uaSDPCodecList(c.mask, list, sizeof list), c.result) << c.mask;
        EXPECT_STREQ(list, c.list) << c.mask;
    }
    // The list for 27 needs ten bytes with its terminator, so four bytes must fail.
    char small[4];
    EXPECT_EQ(uaSDPCodecList(27, small, sizeof small), UA_BUFFER_TOO_SMALL);
}

TEST(UaSdp, OfferText) {
    UaMgr* mgr = newAliceMgr();
    SdpSess* offer = uaSDPNew(mgr, "10.0.0.2", 9000, 27);
    ASSERT_NE(offer, nullptr);
    char text[1024];
    int size = sizeof text;
    ASSERT_EQ(sdpSess2Str(offer, text, &size), 0);
    // The origin and connection lines both carry the given address, and the media line lists the
    // mask's payload types in the same order as uaSDPCodecList.
    EXPECT_STREQ(text, "v=0\r\n"
                       "o=alice 2890844526 2890976947 IN IP4 10.0.0.2\r\n"
                       "s=Session SDP\r\n"
                       "c=IN IP4 10.0.0.2\r\n"
                       "t=0 0\r\n"
                       "m=audio 9000 RTP/AVP 0 8 4 18\r\n");
    EXPECT_EQ(uaSDPFree(offer), 0);
    EXPECT_EQ(uaSDPFree(nullptr), UA_SDP_NULL);

    EXPECT_EQ(uaSDPNew(mgr, "10.0.0.2", 9000, 0), nullptr);
    EXPECT_EQ(uaSDPNew(mgr, nullptr, 9000, 27), nullptr);
    EXPECT_EQ(uaSDPNew(nullptr, "10.0.0.2", 9000, 27), nullptr);
    // A mask of one codec bit gives a description offering only that codec, which a mask of 31
    // then accepts.
    SdpSess* answer = uaSDPNew(mgr, "10.0.0.2", 9002, UA_CODEC_G729);
    EXPECT_EQ(uaSDPGetAudioPort(answer), 9002);
    EXPECT_EQ(uaSDPGetFirstAcceptCodec(answer, 31), UA_CODEC_G729);
    uaSDPFree(answer);
    uaMgrFree(mgr);
}

TEST(UaSdp, FirstAcceptedCodecFollowsThePeersOrder) {
    struct Case {
        const char* media;
        int mask;
        int expected;
    } cases[] = {
        {"m=audio 4000 RTP/AVP 18 0\r\n", 27, UA_CODEC_G729},
        {"m=audio 4000 RTP/AVP 0 18\r\n", 27, UA_CODEC_PCMU},
        {"m=audio 4000 RTP/AVP 96 8 0\r\n", 27, UA_CODEC_PCMA},
        {"m=audio 4000 RTP/AVP 3 4\r\n", 27, UA_CODEC_G723}, // GSM is not in 27
        {"m=audio 4000 RTP/AVP 3\r\n", 31, UA_CODEC_GSM},
        {"m=audio 4000 RTP/AVP 0 8\r\n", UA_CODEC_PCMA, UA_CODEC_PCMA},
        {"m=audio 4000 RTP/AVP 96 101\r\n", 27, UA_CODEC_NONE},
        {"m=video 5000 RTP/AVP 0\r\nm=audio 4000 RTP/AVP 8\r\n", 27, UA_CODEC_PCMA},
        {"", 27, UA_CODEC_NONE},
    };
    // The peer's media order decides, not the mask: the first listed type that is in the mask
    // wins. Unknown types such as 96 are skipped, and only the audio media counts.
    for (const Case& c : cases) {
        SdpSess* sdp = parse(c.media);
        EXPECT_EQ(uaSDPGetFirstAcceptCodec(sdp, c.mask), c.expected) << c.media << " mask " << c.mask;
        sdpSessFree(sdp);
    }
    EXPECT_EQ(uaSDPGetFirstAcceptCodec(nullptr, 27), UA_CODEC_NONE);
}

TEST(UaSdp, AudioPort) {
    struct Case {
        const char* media;
        int port;
    } cases[] = {
        {"m=audio 4000 RTP/AVP 0\r\n", 4000},
        {"m=video 5000 RTP/AVP 31\r\nm=audio 4002 RTP/AVP 0\r\n", 4002},
        {"m=audio 65535 RTP/AVP 0\r\n", 65535},
        {"m=video 5000 RTP/AVP 31\r\n", -1},
        {"", -1},
    };
    // The port comes from the first audio media, even after a video one, and -1 means there is
    // none.
    for (const Case& c : cases) {
        SdpSess* sdp = parse(c.media);
        EXPECT_EQ(uaSDPGetAudioPort(sdp), c.port) << c.media;
        sdpSessFree(sdp);
    }
}

TEST(UaSdp, DestinationAddress) {
    struct Case {
        const char* what;
        const char* session; // session-level connection line
        const char* media;
        int size;
        int result;
        const char* address;
    } cases[] = {
        {"session level", "c=IN IP4 10.0.0.9\r\n", "m=audio 4000 RTP/AVP 0\r\nc=IN IP4 10.0.0.8\r\n", 32, 0,
         "10.0.0.9"},
        {"media level only", "", "m=audio 4000 RTP/AVP 0\r\nc=IN IP4 10.0.0.8\r\n", 32, 0, "10.0.0.8"},
        {"second media", "", "m=video 5000 RTP/AVP 31\r\nm=audio 4000 RTP/AVP 0\r\nc=IN IP4 10.0.0.7\r\n", 32,
         0, "10.0.0.7"},
        {"session level too long", "c=IN IP4 10.0.0.9\r\n", "", 8, UA_BUFFER_TOO_SMALL, ""},
        {"media level too long", "", "m=audio 4000 RTP/AVP 0\r\nc=IN IP4 10.0.0.8\r\n", 8,
         UA_BUFFER_TOO_SMALL, ""},
        {"none at all", "", "m=audio 4000 RTP/AVP 0\r\n", 32, 5001, ""},
    };
    // A session-level connection line wins over a media-level one; without it, the audio media's
    // own line is used. The size includes the terminator, so eight bytes cannot hold the nine of
    // 10.0.0.9. On failure the buffer keeps its empty start.
    for (const Case& c : cases) {
        SdpSess* sdp = parse(c.media, c.session);
        char address[32] = "";
        EXPECT_EQ(uaSDPGetDestAddress(sdp, address, c.size), c.result) << c.what;
        EXPECT_STREQ(address, c.address) << c.what;
        sdpSessFree(sdp);
    }
    char address[32];
    // A null session gives 1001, while a session with no connection line at all gave 5001 above.
    EXPECT_EQ(uaSDPGetDestAddress(nullptr, address, sizeof address), 1001);
}
