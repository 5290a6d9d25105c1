// Branches and Call-IDs: their shapes, and that alike requests still get different values.
#include "transaction/sip_branch.h"

#include <cctype>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>

namespace {

// Each call builds the same INVITE with the same Call-ID and CSeq, so branches that differ cannot
// owe it to the request's content.
SipReq* alikeRequest() {
    return sipReqNewFromTxt("INVITE sip:bob@127.0.0.1 SIP/2.0\r\nCall-ID: same@127.0.0.1\r\n"
                            "CSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n");
}

TEST(SipBranch, HasTheCookieAnd32LowerCaseHexDigits) {
    SipReq* req = alikeRequest();
    // The branch shape holds both with and without a request to draw on.
    for (SipReq* from : {req, static_cast<SipReq*>(nullptr)}) {
        std::string branch = sipTxBranchGen(from);
        // Together with the regex, this pins SIP_BRANCH_LEN at 7 cookie characters plus 32 digits,
        // 39 in all.
        EXPECT_EQ(branch.size(), static_cast<size_t>(SIP_BRANCH_LEN));
        EXPECT_TRUE(std::regex_match(branch, std::regex("z9hG4bK[0-9a-f]{32}"))) << branch;
    }
    sipReqFree(req);
}

// A thousand calls on one request, made fast enough to share a second, must all differ.
TEST(SipBranch, AlikeRequestsInOneSecondGetDifferentBranches) {
    SipReq* req = alikeRequest();
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(seen.insert(sipTxBranchGen(req)).second);
    sipReqFree(req);
}

// The Call-ID is eight decimal digits, then groups of four, four, four and twelve upper-case hex
// digits, then @ and the host; the second and third groups carry the address octets.
TEST(SipCallID, HasTheShapeAndTheSpreadAddress) {
    std::string id = sipCallIDGen("host.example", "10.0.0.1");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(id, parts,
                                 std::regex("([0-9]{8})-([0-9A-F]{4})-([0-9A-F]{4})-([0-9A-F]{4})-"
                                            "([0-9A-F]{12})@host\\.example")))
        << id;
    // 10 mod 239 + 17 = 0x1B, 0 + 17 = 0x11 twice, 1 + 17 = 0x12.
    EXPECT_EQ(parts[2], "1B11");
    EXPECT_EQ(parts[3], "1112");
    // substr(9, 9) takes the second group, the dash and the third group.
    EXPECT_EQ(std::string(sipCallIDGen("h", "255.238.239.0")).substr(9, 9),
              "21FF-1111"); // 255 -> 16 + 17, 238 -> 255
}

// Either null argument gives an empty string rather than a partial value.
TEST(SipCallID, NullArgumentsGiveTheEmptyText) {
    EXPECT_STREQ(sipCallIDGen(nullptr, "10.0.0.1"), "");
    EXPECT_STREQ(sipCallIDGen("h", nullptr), "");
}

// The host and address are the same each time, yet no two of a thousand values repeat.
TEST(SipCallID, EveryCallGivesANewValue) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(seen.insert(sipCallIDGen("h", "127.0.0.1")).second);
}

} // namespace
