/*
 * Exercises the request and response records directly through their add, get, set and free calls,
 * without parsing text. A fixture makes a fresh record for each test and frees it in TearDown. The
 * tests pin down the defaults of a new request, the copying of texts, request lines and bodies,
 * the sharing of one slot by long and compact kinds, how int and index kinds travel through the
 * void pointer, and how each record type treats kinds it has no slot for, including the modified
 * flag that printing clears.
 */
#include "message/sip_req.h"
#include "message/sip_rsp.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {
// Index kinds such as Hide and Priority carry their enum value inside the pointer itself rather
// than pointing at storage, so these two casts convert between that value and the pointer the add
// and get calls pass.
intptr_t indexOf(void* value) {
    return reinterpret_cast<intptr_t>(value);
}
void* index(intptr_t i) {
    return reinterpret_cast<void*>(i);
}

class SipReqModel : public ::testing::Test {
  protected:
    void TearDown() override { sipReqFree(req); }
    // Built when the fixture is constructed, so every TEST_F starts from a new request and
    // TearDown releases it even after a failed assertion.
    SipReq* req = sipReqNew();
};

TEST_F(SipReqModel, NewRequestDefaults) {
    EXPECT_EQ(sipReqGetReqLine(req), nullptr);
    ASSERT_NE(sipReqGetHdr(req, SIP_HDR_CONTENT_LENGTH), nullptr);
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req, SIP_HDR_CONTENT_LENGTH)), 0);
    // Max-Forwards starts at -1, meaning unset, while Content-Length starts at 0; the print tests
    // show that a -1 Content-Length drops its line.
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req, SIP_HDR_MAX_FORWARDS)), -1);
    EXPECT_EQ(indexOf(sipReqGetHdr(req, SIP_HDR_HIDE)), SIP_HIDE_NONE);
    EXPECT_EQ(indexOf(sipReqGetHdr(req, SIP_HDR_PRIORITY)), SIP_PRIORITY_NONE);
    EXPECT_EQ(sipReqGetHdr(req, SIP_HDR_CALL_ID), nullptr);
    EXPECT_EQ(sipReqGetHdr(req, SIP_HDR_UNKNOWN), nullptr);
    EXPECT_EQ(sipReqGetBody(req), nullptr);
    EXPECT_EQ(sipReqPrint(req), nullptr); // never changed: nothing printed
}

TEST_F(SipReqModel, RequestLineAndTextsAreCopied) {
    std::string uri = "sip:bob@example.com", version = "SIP/2.0";
    // URI and version point into mutable strings, so editing them after the set shows whether the
    // request kept its own copy.
    SipReqLine line = {INVITE, uri.data(), version.data()};
    ASSERT_EQ(sipReqSetReqLine(req, &line), 0);
    uri[4] = 'X';
    EXPECT_STREQ(sipReqGetReqLine(req)->requestURI, "sip:bob@example.com");
    EXPECT_NE(sipReqGetReqLine(req)->requestURI, uri.data());

    std::string callId = "abc@host";
    sipReqAddHdr(req, SIP_HDR_CALL_ID, callId.c_str());
    callId[0] = 'X';
    EXPECT_STREQ(static_cast<char*>(sipReqGetHdr(req, SIP_HDR_CALL_ID)), "abc@host");
}

TEST_F(SipReqModel, ReplaceKindKeepsTheLaterValueAndCompactKindsShareTheSlot) {
    sipReqAddHdr(req, SIP_HDR_CALL_ID, "first");
    sipReqAddHdr(req, SIP_HDR_COMPACT_CALL_ID, "second");
    EXPECT_STREQ(static_cast<char*>(sipReqGetHdr(req, SIP_HDR_CALL_ID)), "second");
    // Both calls return the very same pointer: a compact kind reaches the long kind's slot rather
    // than a second one.
    EXPECT_EQ(sipReqGetHdr(req, SIP_HDR_COMPACT_CALL_ID), sipReqGetHdr(req, SIP_HDR_CALL_ID));
    EXPECT_EQ(sipReqGetHdr(req, SIP_HDR_COMPACT_VIA), sipReqGetHdr(req, SIP_HDR_VIA));
}

TEST_F(SipReqModel, IntAndIndexKinds) {
    int length = 142, hops = 70;
    sipReqAddHdr(req, SIP_HDR_CONTENT_LENGTH, &length);
    sipReqAddHdr(req, SIP_HDR_MAX_FORWARDS, &hops);
    // Int kinds copy the pointed-to value at add time, so resetting length here still leaves 142
    // in the request, read back through the compact kind.
    length = 0;
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req, SIP_HDR_COMPACT_CONTENT_LENGTH)), 142);
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req, SIP_HDR_MAX_FORWARDS)), 70);

    sipReqAddHdr(req, SIP_HDR_HIDE, index(SIP_HIDE_ROUTE)); // index 0 travels as a null pointer
    EXPECT_EQ(indexOf(sipReqGetHdr(req, SIP_HDR_HIDE)), SIP_HIDE_ROUTE);
    sipReqAddHdr(req, SIP_HDR_PRIORITY, index(SIP_PRIORITY_URGENT));
    EXPECT_EQ(indexOf(sipReqGetHdr(req, SIP_HDR_PRIORITY)), SIP_PRIORITY_URGENT);
    // 77 lies outside the priority range, so the slot falls back to none and the earlier URGENT is
    // lost.
    sipReqAddHdr(req, SIP_HDR_PRIORITY, index(77)); // out of range: none
    EXPECT_EQ(indexOf(sipReqGetHdr(req, SIP_HDR_PRIORITY)), SIP_PRIORITY_NONE);
}

TEST_F(SipReqModel, KindsWithoutARequestSlotAreIgnored) {
    // Cleared first so the check below shows that ignored kinds leave the flag untouched.
    req->modified = 0;
    EXPECT_EQ(sipReqAddHdr(req, SIP_HDR_WARNING, "x"), 0);
    EXPECT_EQ(sipReqAddHdr(req, SIP_HDR_COMPACT_K, "x"), 0);
    // 99 is beyond every kind; like Warning and compact K it has no request slot, yet the call
    // still reports 0.
    EXPECT_EQ(sipReqAddHdr(req, 99, "x"), 0);
    EXPECT_EQ(req->modified, 0);
    EXPECT_EQ(sipReqGetHdr(req, SIP_HDR_WARNING), nullptr);
    EXPECT_EQ(sipReqGetHdr(req, SIP_HDR_SERVER), nullptr);
}

TEST_F(SipReqModel, BodyIsCopiedAndContentLengthLeftAlone) {
    std::string text = "v=0\r\n";
    SipBody body = {5, text.data()};
    sipReqSetBody(req, &body);
    text[0] = 'X';
    ASSERT_NE(sipReqGetBody(req), nullptr);
    EXPECT_STREQ(sipReqGetBody(req)->text, "v=0\r\n");
    EXPECT_EQ(sipReqGetBody(req)->length, 5);
    // Setting the body leaves Content-Length at its default 0; the caller adds the length
    // separately.
    EXPECT_EQ(*static_cast<int*>(sipReqGetHdr(req, SIP_HDR_CONTENT_LENGTH)), 0);
}

TEST(SipReqFree, NullIsHarmless) {
    sipReqFree(nullptr);
    EXPECT_EQ(sipReqGetReqLine(nullptr), nullptr);
    sipRspFree(nullptr);
}

class SipRspModel : public ::testing::Test {
  protected:
    void TearDown() override { sipRspFree(rsp); }
    SipRsp* rsp = sipRspNew();
};

// Printing clears modified, so the later 1 comes only from the add. A null value is accepted with
// 0 and flags the response as changed, yet nothing is stored and the next print gives the same
// text.
TEST_F(SipRspModel, NullValueStoresNothingButMarksModified) {
    sipRspSetTryingLine(rsp);
    std::string first = sipRspPrint(rsp);
    EXPECT_EQ(rsp->modified, 0);
    EXPECT_EQ(sipRspAddHdr(rsp, SIP_HDR_CALL_ID, nullptr), 0);
    EXPECT_EQ(rsp->modified, 1);
    EXPECT_EQ(sipRspGetHdr(rsp, SIP_HDR_CALL_ID), nullptr);
    EXPECT_EQ(first, sipRspPrint(rsp));
}

// A response refuses a kind without a response slot with -1, where a request ignores it with 0.
TEST_F(SipRspModel, KindsWithoutAResponseSlotGiveMinusOne) {
    int hops = 70;
    EXPECT_EQ(sipRspAddHdr(rsp, SIP_HDR_MAX_FORWARDS, &hops), -1);
    EXPECT_EQ(sipRspAddHdr(rsp, SIP_HDR_COMPACT_SUBJECT, "s"), -1);
    EXPECT_EQ(sipRspGetHdr(rsp, SIP_HDR_MAX_FORWARDS), nullptr);
    EXPECT_EQ(sipRspGetHdr(rsp, SIP_HDR_SUBJECT), nullptr);
    EXPECT_EQ(sipRspAddHdr(rsp, SIP_HDR_ORGANIZATION, "Example"), 0);
    EXPECT_STREQ(static_cast<char*>(sipRspGetHdr(rsp, SIP_HDR_ORGANIZATION)), "Example");
}

TEST_F(SipRspModel, TryingLine) {
    ASSERT_EQ(sipRspSetTryingLine(rsp), 0);
    SipStatusLine* line = sipRspGetStatusLine(rsp);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->version, "SIP/2.0");
    EXPECT_STREQ(line->statusCode, "100");
    EXPECT_STREQ(line->reason, "Trying");
}
} // namespace
