// The session model: accessors, their result codes, presence bits and copies.
#include "sdp_test_util.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {
// Builds an attribute record from zeroed storage; SDP_TA_VALUE is set only when a value is given,
// so attribute("sendrecv", nullptr) yields a record with flags zero and no value part.
SdpTa attribute(const char* name, const char* value) {
    SdpTa a{};
    std::strcpy(a.name, name);
    if (value) {
        a.flags = SDP_TA_VALUE;
        std::strcpy(a.value, value);
    }
    return a;
}

// Builds an RTP/AVP audio media line whose formats are appended in order while formatCount counts
// them, so audio(9000, {0, 8}) gives formats 0 and 8 with formatCount 2.
SdpTm audio(uint16_t port, std::initializer_list<uint16_t> formats) {
    SdpTm m{};
    m.media = SDP_MEDIA_AUDIO;
    m.transport = SDP_TRANSPORT_RTPAVP;
    m.port = port;
    for (uint16_t f : formats)
        m.formats[m.formatCount++] = f;
    return m;
}

// Each test gets a fresh session, released through sdpSessFree when SdpSessPtr goes out of scope,
// and a 64-byte scratch buffer for the text getters.
class SdpSessModel : public ::testing::Test {
  protected:
    SdpSessPtr s{sdpSessNew()};
    char buffer[64] = {};
};
} // namespace

// With no presence bits set the printer still writes the version line, so an empty session prints
// exactly one line.
TEST_F(SdpSessModel, NewSessionPrintsOnlyTheVersion) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, 0);
    EXPECT_EQ(sdpPrinted(s.get()), "v=0\r\n");
}

TEST_F(SdpSessModel, TextGetterFollowsTheBufferProtocol) {
    ASSERT_EQ(sdpSessSetTs(s.get(), "abcdefgh"), 0);
    EXPECT_TRUE(s->flags & SDP_SESS_TS);

    // The size is in and out: with capacity 5 the getter writes the first four characters and a
    // NUL, then reports 9, the text length 8 plus the terminator.
    int size = 5;
    // Filling with 'z' first proves that the NUL which EXPECT_STREQ relies on was written by the
    // getter and was not already there.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(sdpSessGetTs(s.get(), buffer, &size), SDP_ERR_BUF_SMALL);
    EXPECT_EQ(size, 9);
    EXPECT_STREQ(buffer, "abcd");

    size = 8; // room for the characters but not the NUL
    EXPECT_EQ(sdpSessGetTs(s.get(), buffer, &size), SDP_ERR_BUF_SMALL);
    EXPECT_EQ(size, 9);

    // On success the size is rewritten to the text length without the NUL, so 9 goes in and 8
    // comes out.
    size = 9;
    EXPECT_EQ(sdpSessGetTs(s.get(), buffer, &size), 0);
    EXPECT_EQ(size, 8);
    EXPECT_STREQ(buffer, "abcdefgh");

    size = 0; // nothing may be written
    // The marker shows that a zero capacity leaves the buffer untouched while the needed size is
    // still reported.
    buffer[0] = 'z';
    EXPECT_EQ(sdpSessGetTs(s.get(), buffer, &size), SDP_ERR_BUF_SMALL);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(buffer[0], 'z');
}

// An unset text field returns SDP_ERR_ABSENT, sets size to 0 and writes an empty string, even
// though another text field (s=) is set.
TEST_F(SdpSessModel, AbsentTextGivesEmptyBufferAnd5001) {
    ASSERT_EQ(sdpSessSetTs(s.get(), "name"), 0);
    int size = sizeof buffer;
    buffer[0] = 'z';
    EXPECT_EQ(sdpSessGetTi(s.get(), buffer, &size), SDP_ERR_ABSENT);
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(buffer, "");

    // Setting a text field to null clears both the text and its presence bit, after which the
    // getter reports it absent.
    ASSERT_EQ(sdpSessSetTs(s.get(), nullptr), 0);
    EXPECT_FALSE(s->flags & SDP_SESS_TS);
    size = sizeof buffer;
    EXPECT_EQ(sdpSessGetTs(s.get(), buffer, &size), SDP_ERR_ABSENT);
}

// The o= getter reports SDP_ERR_ABSENT, but the c=, k= and z= getters return plain -1 when their
// record is missing, so callers must check each code on its own terms.
TEST_F(SdpSessModel, AbsentRecordsGiveTheirOwnCodes) {
    SdpTo o{};
    SdpTc c{};
    SdpTk k{};
    SdpTz z{};
    EXPECT_EQ(sdpSessGetTo(s.get(), &o), SDP_ERR_ABSENT);
    EXPECT_EQ(sdpSessGetTc(s.get(), &c), -1);
    EXPECT_EQ(sdpSessGetTk(s.get(), &k), -1);
    EXPECT_EQ(sdpSessGetTz(s.get(), &z), -1);

    c.netType = SDP_NETTYPE_IN;
    c.addrType = SDP_ADDRTYPE_IP4;
    std::strcpy(c.address, "10.0.0.1");
    ASSERT_EQ(sdpSessSetTc(s.get(), &c), 0);
    // The caller's record is changed after the set and the getter still returns the old address,
    // so the setter stores its own copy.
    std::strcpy(c.address, "changed");
    SdpTc out{};
    ASSERT_EQ(sdpSessGetTc(s.get(), &out), 0);
    EXPECT_STREQ(out.address, "10.0.0.1");
    EXPECT_TRUE(s->flags & SDP_SESS_TC);

    // A null record clears the stored c= and its presence bit.
    ASSERT_EQ(sdpSessSetTc(s.get(), nullptr), 0);
    EXPECT_FALSE(s->flags & SDP_SESS_TC);
    EXPECT_EQ(sdpSessGetTc(s.get(), &out), -1);
}

// A null session, record or output pointer gives SDP_ERR_NULL_ARG across setters, getters and list
// adders, while the size and lookup helpers return 0 and nullptr for a null session.
TEST_F(SdpSessModel, NullArgumentsGive1001) {
    SdpTo o{};
    SdpTa a{};
    uint16_t v = 0;
    int size = sizeof buffer;
    EXPECT_EQ(sdpSessSetTv(nullptr, 1), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessGetTv(s.get(), nullptr), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessGetTv(nullptr, &v), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessSetTo(nullptr, &o), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessGetTo(s.get(), nullptr), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessGetTs(s.get(), nullptr, &size), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessGetTs(s.get(), buffer, nullptr), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessAddTeAt(s.get(), nullptr, 0), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessAddTaAt(s.get(), nullptr, 0), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessAddTaAt(nullptr, &a, 0), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessAddMsessAt(s.get(), nullptr, 0), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpTsessSetTt(nullptr, nullptr), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpMsessGetTb(nullptr, nullptr), SDP_ERR_NULL_ARG);
    EXPECT_EQ(sdpSessGetTeSize(nullptr), 0);
    EXPECT_EQ(sdpSessGetMsessAt(nullptr, 0), nullptr);
}

TEST_F(SdpSessModel, TextListsKeepOrderAndTheirPresenceBit) {
    // Inserting at index 0 prepends, so the second address ends up at index 0; an index past the
    // size (5 with 2 entries) is refused and nothing is added.
    ASSERT_EQ(sdpSessAddTeAt(s.get(), "b@example.com", 0), 0);
    ASSERT_EQ(sdpSessAddTeAt(s.get(), "a@example.com", 0), 0);
    EXPECT_EQ(sdpSessAddTeAt(s.get(), "c@example.com", 5), -1); // beyond the end
    EXPECT_EQ(sdpSessGetTeSize(s.get()), 2);
    int size = sizeof buffer;
    ASSERT_EQ(sdpSessGetTeAt(s.get(), 0, buffer, &size), 0);
    EXPECT_STREQ(buffer, "a@example.com");
    size = sizeof buffer;
    // Index 2 equals the size, which the getter reports as absent.
    EXPECT_EQ(sdpSessGetTeAt(s.get(), 2, buffer, &size), SDP_ERR_ABSENT);

    EXPECT_EQ(sdpSessDelTeAt(s.get(), 2), -1);
    // Removing one of two entries leaves the e= bit set; only removing the last entry clears it.
    ASSERT_EQ(sdpSessDelTeAt(s.get(), 0), 0);
    EXPECT_TRUE(s->flags & SDP_SESS_TE);
    ASSERT_EQ(sdpSessDelTeAt(s.get(), 0), 0);
    EXPECT_FALSE(s->flags & SDP_SESS_TE);
    // Deleting from an empty list returns -1.
    EXPECT_EQ(sdpSessDelTeAt(s.get(), 0), -1);
    // The p= list was never filled, so deleting from it fails in the same way.
    EXPECT_EQ(sdpSessDelTpAt(s.get(), 0), -1);
}

TEST_F(SdpSessModel, RecordListsCopyInAndOut) {
    SdpTa a = attribute("rtpmap", ":0 PCMU/8000");
    SdpTa out{};
    EXPECT_EQ(sdpSessGetTaAt(s.get(), 0, &out), -1); // empty
    ASSERT_EQ(sdpSessAddTaAt(s.get(), &a, 0), 0);
    // Renaming the caller's attribute after the add shows that the list holds a copy.
    std::strcpy(a.name, "changed");
    ASSERT_EQ(sdpSessGetTaAt(s.get(), 0, &out), 0);
    EXPECT_STREQ(out.name, "rtpmap");
    // An index equal to the size and a negative index both give -1.
    EXPECT_EQ(sdpSessGetTaAt(s.get(), 1, &out), -1);
    EXPECT_EQ(sdpSessGetTaAt(s.get(), -1, &out), -1);

    // The extension name stays empty because AS is a named modifier.
    SdpTb b{SDP_BW_AS, "", 64};
    ASSERT_EQ(sdpSessAddTbAt(s.get(), &b, 0), 0);
    EXPECT_EQ(sdpSessGetTbSize(s.get()), 1);
    ASSERT_EQ(sdpSessDelTbAt(s.get(), 0), 0);
    // Removing the only b= clears its presence bit, and a second delete fails.
    EXPECT_FALSE(s->flags & SDP_SESS_TB);
    EXPECT_EQ(sdpSessDelTbAt(s.get(), 0), -1);

    // Arrays grow past their first capacity.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(sdpSessAddTaAt(s.get(), &a, sdpSessGetTaSize(s.get())), 0);
    // One attribute already stored plus twenty appended at the end gives 21, so the store has to
    // grow past its first capacity.
    EXPECT_EQ(sdpSessGetTaSize(s.get()), 21);
}

// sdpSessAddMsessAt stores a deep copy: after the caller changes its media line, drops its
// attribute and title, and frees its object, the stored copy still has port 9000, two formats, one
// attribute and the title.
TEST_F(SdpSessModel, StoredMediaIsACopyOfTheCallers) {
    SdpMsess* mine = sdpMsessNew();
    ASSERT_NE(mine, nullptr);
    SdpTm m = audio(9000, {0, 8});
    ASSERT_EQ(sdpMsessSetTm(mine, &m), 0);
    SdpTa a = attribute("sendrecv", nullptr);
    ASSERT_EQ(sdpMsessAddTaAt(mine, &a, 0), 0);
    ASSERT_EQ(sdpMsessSetTi(mine, "voice"), 0);
    ASSERT_EQ(sdpSessAddMsessAt(s.get(), mine, 0), 0);
    // Adding a media description sets the session's m= bit.
    EXPECT_TRUE(s->flags & SDP_SESS_TM);

    m.port = 1234;
    sdpMsessSetTm(mine, &m);
    sdpMsessDelTaAt(mine, 0);
    sdpMsessSetTi(mine, nullptr);
    sdpMsessFree(mine);

    // The test does not free the pointer returned here; only the caller's own object was freed.
    SdpMsess* stored = sdpSessGetMsessAt(s.get(), 0);
    ASSERT_NE(stored, nullptr);
    SdpTm got{};
    ASSERT_EQ(sdpMsessGetTm(stored, &got), 0);
    EXPECT_EQ(got.port, 9000);
    EXPECT_EQ(got.formatCount, 2);
    EXPECT_EQ(sdpMsessGetTaSize(stored), 1);
    int size = sizeof buffer;
    ASSERT_EQ(sdpMsessGetTi(stored, buffer, &size), 0);
    EXPECT_STREQ(buffer, "voice");

    // An index past the end gives nullptr; deleting the only media description clears the m= bit
    // and a second delete fails.
    EXPECT_EQ(sdpSessGetMsessAt(s.get(), 1), nullptr);
    ASSERT_EQ(sdpSessDelMsessAt(s.get(), 0), 0);
    EXPECT_FALSE(s->flags & SDP_SESS_TM);
    EXPECT_EQ(sdpSessDelMsessAt(s.get(), 0), -1);
}

// A new time description starts with start and stop "0"; sdpTsessDup copies the r= list, so
// deleting the repeat from the original leaves the one in the copy intact.
TEST(SdpTsessModel, NewHoldsZeroTimesAndDupIsDeep) {
    SdpTsess* t = sdpTsessNew();
    ASSERT_NE(t, nullptr);
    SdpTt tt{};
    ASSERT_EQ(sdpTsessGetTt(t, &tt), 0);
    EXPECT_STREQ(tt.start, "0");
    EXPECT_STREQ(tt.stop, "0");

    // Two texts, an offsets array holding "0" and "25h", and the count 2 of offsets used.
    SdpTr r{"7d", "1h", {"0", "25h"}, 2};
    ASSERT_EQ(sdpTsessAddTrAt(t, &r, 0), 0);
    SdpTsess* copy = sdpTsessDup(t);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(sdpTsessDelTrAt(t, 0), 0);
    EXPECT_EQ(sdpTsessDelTrAt(t, 0), -1);
    EXPECT_EQ(sdpTsessGetTrSize(t), 0);
    SdpTr out{};
    ASSERT_EQ(sdpTsessGetTrAt(copy, 0, &out), 0);
    EXPECT_STREQ(out.offsets[1], "25h");
    EXPECT_EQ(sdpTsessGetTrAt(copy, 1, &out), -1);
    // Each object is freed on its own, which works only because the copy shares no storage with
    // the original.
    sdpTsessFree(copy);
    sdpTsessFree(t);
}

// In a media description, missing b=, k= and i= all report SDP_ERR_ABSENT, unlike the
// session-level c= and k= getters, which return -1.
TEST(SdpMsessModel, OptionalRecordsAndDup) {
    SdpMsess* m = sdpMsessNew();
    ASSERT_NE(m, nullptr);
    SdpTb b{};
    SdpTk k{};
    EXPECT_EQ(sdpMsessGetTb(m, &b), SDP_ERR_ABSENT);
    EXPECT_EQ(sdpMsessGetTk(m, &k), SDP_ERR_ABSENT);
    EXPECT_EQ(sdpMsessGetTb(m, nullptr), SDP_ERR_NULL_ARG);
    char text[8];
    int size = sizeof text;
    EXPECT_EQ(sdpMsessGetTi(m, text, &size), SDP_ERR_ABSENT);

    b = {SDP_BW_X, "foo", 12};
    k = {SDP_KEY_CLEAR, "secret"};
    SdpTc c{0, SDP_NETTYPE_IN, SDP_ADDRTYPE_IP4, "10.0.0.2", 0, 0};
    ASSERT_EQ(sdpMsessSetTb(m, &b), 0);
    ASSERT_EQ(sdpMsessSetTk(m, &k), 0);
    ASSERT_EQ(sdpMsessAddTcAt(m, &c, 0), 0);
    ASSERT_EQ(sdpMsessSetTi(m, "info"), 0);

    // The copy is taken while b=, k=, c= and i= are all set; clearing them on the original
    // afterwards must leave every one of them in the copy.
    SdpMsess* copy = sdpMsessDup(m);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(sdpMsessSetTb(m, nullptr), 0);
    ASSERT_EQ(sdpMsessSetTk(m, nullptr), 0);
    ASSERT_EQ(sdpMsessDelTcAt(m, 0), 0);
    EXPECT_EQ(sdpMsessGetTb(m, &b), SDP_ERR_ABSENT);

    SdpTb b2{};
    SdpTk k2{};
    SdpTc c2{};
    ASSERT_EQ(sdpMsessGetTb(copy, &b2), 0);
    EXPECT_STREQ(b2.extName, "foo");
    ASSERT_EQ(sdpMsessGetTk(copy, &k2), 0);
    EXPECT_STREQ(k2.key, "secret");
    ASSERT_EQ(sdpMsessGetTcAt(copy, 0, &c2), 0);
    EXPECT_STREQ(c2.address, "10.0.0.2");
    // The copy holds exactly one c=, so index 1 fails.
    EXPECT_EQ(sdpMsessGetTcAt(copy, 1, &c2), -1);
    size = sizeof text;
    EXPECT_EQ(sdpMsessGetTi(copy, text, &size), 0);
    EXPECT_STREQ(text, "info");
    sdpMsessFree(copy);
    sdpMsessFree(m);
}
