#include "adt/dx_str.h"
#include "message/sip_hdr_dispatch.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_line.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {
struct LineFree {
    void operator()(SipHdrLine* line) const { sipHdrLineFree(line); }
};
using Line = std::unique_ptr<SipHdrLine, LineFree>;

std::vector<std::string> values(const SipHdrLine* line) {
    std::vector<std::string> out;
    for (const SipHdrValue* v = line->first; v; v = v->next)
        out.emplace_back(v->text);
    return out;
}

std::string raw(const SipHdrLine* line) {
    DxStr* s = dxStrNew();
    sipHdrLineToTxt(line, s);
    std::string text = dxStrAsCStr(s);
    dxStrFree(s);
    return text;
}

Line parsed(std::string text) {
    Line line(sipHdrLineNew());
    sipHdrLineParse(text.data(), static_cast<int>(text.size()), line.get());
    return line;
}

TEST(SipHdrLineParse, NameAndValueElements) {
    struct Case {
        std::string text;
        std::string name;
        std::vector<std::string> values;
    } cases[] = {
        {"Call-ID: abc\r", "Call-ID", {" abc"}},
        {"X-Foo: 1, 2", "X-Foo", {" 1", " 2"}},
        {"call-id  \t: a \t b  ", "call-id ", {" a b "}},
        {"Subject: one\r\n two", "Subject", {" one two"}},
        {"To: \"Doe,  John\" <sip:j@x>", "To", {" \"Doe,  John\" <sip:j@x>"}},
        {"To: \"unclosed, quote", "To", {" \"unclosed, quote"}},
        {"Foo:", "Foo", {""}},
        {"Foo:,,", "Foo", {"", "", ""}},
        {"Foo:a:b", "Foo", {"a:b"}},
    };
    for (Case& c : cases) {
        Line line = parsed(c.text);
        ASSERT_NE(line->name, nullptr) << c.text;
        EXPECT_EQ(line->name, c.name) << c.text;
        EXPECT_EQ(values(line.get()), c.values) << c.text;
        EXPECT_EQ(line->valueCount, static_cast<int>(c.values.size())) << c.text;
    }
}

TEST(SipHdrLineParse, WithoutColonHasNoName) {
    std::string text = "no colon here";
    Line line(sipHdrLineNew());
    EXPECT_EQ(sipHdrLineParse(text.data(), static_cast<int>(text.size()), line.get()), 0);
    EXPECT_EQ(line->name, nullptr);
}

TEST(SipHdrLineParse, StopsAtTheGivenLength) {
    std::string text = "A: 1\r\nB: 2";
    Line line(sipHdrLineNew());
    EXPECT_EQ(sipHdrLineParse(text.data(), 5, line.get()), 1);
    EXPECT_EQ(values(line.get()), std::vector<std::string>{" 1"});
    EXPECT_EQ(text[4], '\0'); // the text is terminated where the CR was
}

TEST(SipHdrLineToTxt, RebuildsNameColonElementsCrLf) {
    EXPECT_EQ(raw(parsed("X-Foo: 1, 2").get()), "X-Foo: 1, 2\r\n");
    EXPECT_EQ(raw(parsed("X-Foo  :a\t\tb").get()), "X-Foo :a b\r\n");
}

struct Split {
    int result;
    int headerLength = -7;
    std::vector<std::string> lines;
};

Split split(const std::string& block) {
    Split out;
    Line first(sipHdrLineNew());
    out.result = sipHdrBlockSplit(block.c_str(), &out.headerLength, first.get());
    for (const SipHdrLine* l = first.get(); l && l->name; l = l->next)
        out.lines.push_back(raw(l));
    return out;
}

TEST(SipHdrBlockSplit, CutsLinesUndoesFoldingAndFindsTheEmptyLine) {
    Split s = split("A: 1\r\nSubject: two\r\n  parts\r\nB:3\r\n\r\nbody");
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(s.headerLength, 36);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"A: 1\r\n", "Subject: two parts\r\n", "B:3\r\n"}));
}

TEST(SipHdrBlockSplit, EdgeResults) {
    // A line feed at the start: -1 and nothing else.
    Split lf = split("\nA: 1\r\n\r\n");
    EXPECT_EQ(lf.result, -1);
    EXPECT_EQ(lf.headerLength, -7);

    // A bare line feed anywhere in the block: malformed.
    EXPECT_EQ(split("A: 1\r\nB: 2\nC: 3\r\n\r\n").result, 0);
    EXPECT_EQ(split("A: 1\r\n\n").result, 0);

    // The text ends before an empty line: every line kept, no header length.
    Split open = split("A: 1\r\nB: 2\r\n");
    EXPECT_EQ(open.result, 1);
    EXPECT_EQ(open.headerLength, -7);
    EXPECT_EQ(open.lines.size(), 2u);
    EXPECT_EQ(split("A: 1\r\nB: 2").lines.size(), 2u);

    // A line without a colon stops the scan; the lines after it are not read.
    Split stop = split("A: 1\r\nnot a header\r\nB: 2\r\n\r\n");
    EXPECT_EQ(stop.result, 1);
    EXPECT_EQ(stop.headerLength, -7);
    EXPECT_EQ(stop.lines, std::vector<std::string>{"A: 1\r\n"});

    // No header at all: the block is only the empty line.
    Split none = split("\r\nbody");
    EXPECT_EQ(none.result, 1);
    EXPECT_EQ(none.headerLength, 2);
    EXPECT_TRUE(none.lines.empty());
}

TEST(RFC822ToSipHeader, ResultsByKindAndName) {
    Line callId = parsed("i:  a84b4c76e66710@pc33 , ignored");
    void* value = nullptr;
    ASSERT_EQ(RFC822ToSipHeader(callId.get(), SIP_HDR_CALL_ID, &value), 1);
    EXPECT_STREQ(static_cast<char*>(value), "a84b4c76e66710@pc33");
    sipHdrKindInfo(SIP_HDR_CALL_ID)->ops->release(value);

    EXPECT_EQ(RFC822ToSipHeader(callId.get(), SIP_HDR_TO, &value), 2);
    EXPECT_EQ(RFC822ToSipHeader(callId.get(), 57, &value), 2);
    EXPECT_EQ(RFC822ToSipHeader(callId.get(), -1, &value), 2);

    Line k = parsed("k: something");
    EXPECT_EQ(RFC822ToSipHeader(k.get(), SIP_HDR_COMPACT_K, &value), 0);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(RFC822ToSipHeader(k.get(), SIP_HDR_COMPACT_UNASSIGNED, &value), 0);
}

TEST(RFC822ToSipHeader, ElementBeyondTheWorkingLimitIsRefused) {
    void* value = nullptr;
    Line fits = parsed("Call-ID: " + std::string(SIP_HDR_ELEM_MAX - 1, 'a'));
    ASSERT_EQ(RFC822ToSipHeader(fits.get(), SIP_HDR_CALL_ID, &value), 1);
    sipHdrKindInfo(SIP_HDR_CALL_ID)->ops->release(value);
    Line tooLong = parsed("Call-ID: " + std::string(SIP_HDR_ELEM_MAX, 'a'));
    EXPECT_EQ(RFC822ToSipHeader(tooLong.get(), SIP_HDR_CALL_ID, &value), 0);
    EXPECT_EQ(value, nullptr);
}
} // namespace
