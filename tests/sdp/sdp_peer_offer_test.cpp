// Offers and answers as real peers send them (baresip, sipp's default scenarios, linphone, phones behind
// a kamailio proxy) parse with their connection address, audio port and payload list, and survive a
// copy.
#include "sdp_test_util.h"

#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {
// One captured description and what parsing it must yield; mediaCount counts the m= sections and
// audioAttributes counts the a= lines of the first media description.
struct PeerOffer {
    const char* file;
    const char* address; // the session's c=, else the audio description's first c=
    int port;
    std::vector<uint16_t> formats; // the first eight
    int mediaCount;
    int audioAttributes;
};

// Reads the whole file from SDP_OFFER_DIR in binary mode so line breaks reach the parser as
// stored; a missing file gives an empty string, which the test rejects.
std::string readOffer(const char* file) {
    std::ifstream in(std::string(SDP_OFFER_DIR) + "/" + file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// gtest calls this overload to name a failing parameter by its file instead of dumping its bytes.
void PrintTo(const PeerOffer& p, std::ostream* os) {
    *os << p.file;
}

class SdpPeerOffer : public ::testing::TestWithParam<PeerOffer> {};
} // namespace

TEST_P(SdpPeerOffer, ParsesWithAddressPortAndPayloads) {
    const PeerOffer& p = GetParam();
    std::string text = readOffer(p.file);
    ASSERT_FALSE(text.empty()) << p.file;
    SdpSessPtr s = sdpParsed(text);
    ASSERT_NE(s, nullptr) << p.file;
    ASSERT_EQ(sdpSessGetMsessSize(s.get()), p.mediaCount);

    // Every listed capture has its audio description first.
    SdpMsess* audio = sdpSessGetMsessAt(s.get(), 0);
    SdpTm m{};
    ASSERT_EQ(sdpMsessGetTm(audio, &m), 0);
    EXPECT_EQ(m.media, SDP_MEDIA_AUDIO);
    EXPECT_EQ(m.transport, SDP_TRANSPORT_RTPAVP);
    EXPECT_EQ(m.port, p.port);
    // Formats are compared as lists, so both their order and their count must match.
    EXPECT_EQ(std::vector<uint16_t>(m.formats, m.formats + m.formatCount), p.formats);
    EXPECT_EQ(sdpMsessGetTaSize(audio), p.audioAttributes);

    // The session-level c= is preferred; when it is absent, the audio description's first c= must
    // exist and supply the address.
    SdpTc c{};
    if (sdpSessGetTc(s.get(), &c) != 0) {
        ASSERT_EQ(sdpMsessGetTcAt(audio, 0, &c), 0);
    }
    EXPECT_STREQ(c.address, p.address);

    // A copy must print byte for byte like the session it came from.
    SdpSessPtr copy(sdpSessDup(s.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(sdpPrinted(copy.get()), sdpPrinted(s.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Peers, SdpPeerOffer,
    ::testing::Values(
        PeerOffer{"baresip-offer.sdp", "192.168.1.100", 29118, {0, 8, 101}, 1, 9},
        PeerOffer{"baresip-answer.sdp", "127.0.0.1", 10004, {0, 101}, 1, 7},
        PeerOffer{"baresip-ipv6-offer.sdp", "2001:db8::10", 41094, {8, 0, 101}, 1, 6},
        PeerOffer{"sipp-uac-offer.sdp", "127.0.0.1", 6000, {0}, 1, 1},
        PeerOffer{"sipp-uas-answer.sdp", "127.0.0.1", 6002, {0}, 1, 1},
        PeerOffer{"linphone-offer.sdp", "192.168.1.20", 7078, {96, 97, 98, 0, 8, 18, 101, 99}, 2, 12},
        PeerOffer{"yealink-via-kamailio.sdp", "203.0.113.10", 30000, {0, 8, 18, 9, 101}, 1, 11},
        PeerOffer{"polycom-via-kamailio.sdp", "10.1.1.50", 2226, {9, 102, 103, 104, 0, 8, 18, 98}, 1, 16},
        PeerOffer{"bria-video-offer.sdp", "198.51.100.7", 56722, {9, 8, 0, 101}, 2, 4}),
    [](const ::testing::TestParamInfo<PeerOffer>& info) {
        // Test names are the file name up to its first dot with dashes turned into underscores, so
        // "a-b.sdp" becomes "a_b", a name gtest accepts.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

TEST(SdpPeerOfferDetail, BandwidthAndAttributesOfAProxiedPhone) {
    SdpSessPtr s = sdpParsed(readOffer("polycom-via-kamailio.sdp"));
    ASSERT_NE(s, nullptr);
    SdpMsess* audio = sdpSessGetMsessAt(s.get(), 0);
    SdpTb b{};
    ASSERT_EQ(sdpMsessGetTb(audio, &b), 0);
    EXPECT_EQ(b.modifier, SDP_BW_AS);
    EXPECT_EQ(b.bandwidth, 64);
    SdpTa last{};
    // The last attribute is read at index size minus one.
    ASSERT_EQ(sdpMsessGetTaAt(audio, sdpMsessGetTaSize(audio) - 1, &last), 0);
    EXPECT_STREQ(last.name, "sendrecv");

    SdpSessPtr linphone = sdpParsed(readOffer("linphone-offer.sdp"));
    ASSERT_NE(linphone, nullptr);
    SdpTa xr{};
    ASSERT_EQ(sdpSessGetTaAt(linphone.get(), 0, &xr), 0);
    // The stored value keeps the colon that separated it from the name, as attribute values in the
    // model do elsewhere.
    EXPECT_STREQ(xr.value, ":rcvr-rtt=all:10000 stat-summary=loss,dup,jitt,TTL voip-metrics");
}
