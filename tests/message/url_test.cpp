// SIP URLs: parsing into parts, printing, accessors and the fixed-size parameter and header records.
#include "message/sip_url.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {
// Lets unique_ptr release a URL with sipURLFree, so each parsed URL is freed when its test scope
// ends.
struct UrlFree {
    void operator()(SipURL* u) const { sipURLFree(u); }
};
using Url = std::unique_ptr<SipURL, UrlFree>;

Url parse(const char* text) {
    return Url(sipURLNewFromTxt(text));
}

// The text is copied into a std::string at once, so the result stays valid after later calls on
// the URL; a null text becomes "(null)" so that expectations can compare strings.
std::string str(SipURL* url) {
    const char* text = sipURLToStr(url);
    return text ? text : "(null)";
}

// The record is zero-initialised, so a null value leaves flags at 0 and value empty; the names are
// copied with strcpy into the record's fixed arrays, so callers pass only short texts.
SipURLParam param(const char* name, const char* value) {
    SipURLParam p{};
    std::strcpy(p.name, name);
    if (value) {
        p.flags = SIP_URL_PARAM_VALUE;
        std::strcpy(p.value, value);
    }
    return p;
}

TEST(SipURLNewFromTxt, EveryPartParsesAndPrintsBack) {
    const char* text = "sip:alice:secret@atlanta.com:5070;transport=tcp;lr?subject=project&priority=urgent";
    Url url = parse(text);
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(sipURLGetUser(url.get()), "alice");
    EXPECT_STREQ(sipURLGetPasswd(url.get()), "secret");
    EXPECT_STREQ(sipURLGetHost(url.get()), "atlanta.com");
    EXPECT_EQ(sipURLGetPort(url.get()), 5070);
    ASSERT_EQ(sipURLGetParamSize(url.get()), 2);
    EXPECT_STREQ(sipURLGetParamAt(url.get(), 0)->name, "transport");
    EXPECT_STREQ(sipURLGetParamAt(url.get(), 0)->value, "tcp");
    EXPECT_EQ(sipURLGetParamAt(url.get(), 0)->flags, SIP_URL_PARAM_VALUE);
    EXPECT_STREQ(sipURLGetParamAt(url.get(), 1)->name, "lr");
    EXPECT_EQ(sipURLGetParamAt(url.get(), 1)->flags, 0);
    ASSERT_EQ(sipURLGetHdrSize(url.get()), 2);
    EXPECT_STREQ(sipURLGetHdrAt(url.get(), 1)->name, "priority");
    EXPECT_STREQ(sipURLGetHdrAt(url.get(), 1)->value, "urgent");
    // The printed text matches the input exactly, including the parameter order and the headers
    // after '?'.
    EXPECT_EQ(str(url.get()), text);
}

TEST(SipURLNewFromTxt, TextsThatAreNoSipUrl) {
    // Refused: a bare or blank "sip:", texts without the "sip:" scheme (sips, tel, no scheme at
    // all), and a URL wrapped in angle brackets.
    for (const char* text : {"sip:", "sipx", "abcd", "  sip:  ", "sips:alice@atlanta.com",
                             "tel:+1-201-555-0123", "alice@atlanta.com", "<sip:alice@atlanta.com>"}) {
        EXPECT_EQ(parse(text), nullptr) << text;
    }
    EXPECT_EQ(sipURLNewFromTxt(nullptr), nullptr);
}

TEST(SipURLNewFromTxt, ForgivingForms) {
    struct Case {
        const char* text;
        const char* printed;
        const char* host;
        int port;
    } cases[] = {
        {"SIP:Bob@Biloxi.com", "sip:Bob@Biloxi.com", "Biloxi.com", 0},
        {"  sip:h.example.com \r\n", "sip:h.example.com", "h.example.com", 0},
        // Headers written before the parameters: the parameters are printed first.
        {"sip:h?a=1;p=2", "sip:h;p=2?a=1", "h", 0},
        // A header without "=" after one with a value gets an empty value.
        {"sip:h?a=1&b", "sip:h?a=1&b=", "h", 0},
        {"sip:h:", "sip:h:0", "h", 0},
        {"sip:h:x5", "sip:h:0", "h", 0},
        // The user part may hold ";" and "?" (RFC 4475 semiuri): everything before the first "@".
        {"sip:user;par=u%40example.net@example.com", "sip:user;par=u%40example.net@example.com",
         "example.com", 0},
        {"sip:[2001:db8::10]:5070;transport=udp", "sip:[2001:db8::10]:5070;transport=udp", "[2001:db8::10]",
         5070},
        {"sip:[2001:db8::10]", "sip:[2001:db8::10]", "[2001:db8::10]", 0},
        {"sip:;a", "sip:;a", "", 0},
    };
    // The scheme is lowercased while the case of user and host is kept; surrounding whitespace is
    // trimmed; an empty or non-numeric port becomes 0 and still prints as ":0"; an IPv6 host keeps
    // its brackets; "sip:;a" parses with an empty host.
    for (const Case& c : cases) {
        Url url = parse(c.text);
        ASSERT_NE(url, nullptr) << c.text;
        EXPECT_EQ(str(url.get()), c.printed) << c.text;
        EXPECT_STREQ(sipURLGetHost(url.get()), c.host) << c.text;
        EXPECT_EQ(sipURLGetPort(url.get()), c.port) << c.text;
    }
    // A URL has no quoted strings: a double quote does not hide the separators after it.
    Url quoted = parse("sip:h;a=\"x;b?c=\"y&d=z\"");
    ASSERT_NE(quoted, nullptr);
    // Because the quote hides nothing, ';' and '?' inside it still split, giving two parameters
    // and two headers.
    EXPECT_EQ(sipURLGetParamSize(quoted.get()), 2);
    EXPECT_EQ(sipURLGetHdrSize(quoted.get()), 2);
}

TEST(SipURLNewFromTxt, FieldsLongerThanTheirRecordsAreRefused) {
    std::string fits(SIP_URL_FIELD_MAX - 1, 'n');
    std::string tooLong(SIP_URL_FIELD_MAX, 'n');
    // The four forms put the long text in a parameter name, a parameter value, a header name and a
    // header value in turn.
    for (const std::string& form : {std::string("sip:h;") + "N", std::string("sip:h;p=") + "N",
                                    std::string("sip:h?") + "N" + "=v", std::string("sip:h?h=") + "N"}) {
        std::string ok = form, bad = form;
        // A field of SIP_URL_FIELD_MAX - 1 characters is kept and printed back; one more character
        // makes the whole URL refused.
        ok.replace(form.find('N'), 1, fits);
        bad.replace(form.find('N'), 1, tooLong);
        Url kept = parse(ok.c_str());
        ASSERT_NE(kept, nullptr) << form;
        EXPECT_EQ(str(kept.get()), ok);
        EXPECT_EQ(parse(bad.c_str()), nullptr) << form;
    }
}

TEST(SipURLToStr, HostDecidesWhetherThereIsAText) {
    Url url(sipURLNew());
    // A new URL has no text until a host is set; a user alone is still not enough.
    EXPECT_EQ(sipURLToStr(url.get()), nullptr);
    EXPECT_EQ(sipURLSetUser(url.get(), "bob"), 0);
    EXPECT_EQ(sipURLToStr(url.get()), nullptr);
    EXPECT_EQ(sipURLSetHost(url.get(), "biloxi.com"), 0);
    EXPECT_EQ(str(url.get()), "sip:bob@biloxi.com");
    sipURLDelUser(url.get());
    EXPECT_EQ(str(url.get()), "sip:biloxi.com");
    EXPECT_EQ(sipURLSetPort(url.get(), 0), 0);
    // A port set explicitly to 0 prints as ":0", but after sipURLDelPort nothing is printed and
    // the getter still returns 0, so whether a port is set is tracked apart from its value.
    EXPECT_EQ(str(url.get()), "sip:biloxi.com:0");
    sipURLDelPort(url.get());
    EXPECT_EQ(sipURLGetPort(url.get()), 0);
    EXPECT_EQ(str(url.get()), "sip:biloxi.com");
    EXPECT_EQ(sipURLSetPasswd(url.get(), "pw"), 0);
    // A password without a user still prints its ':' separator, giving "sip::pw@".
    EXPECT_EQ(str(url.get()), "sip::pw@biloxi.com");
}

TEST(SipURLAccessors, NullArgumentsGive1001) {
    Url url(sipURLNew());
    EXPECT_EQ(sipURLSetUser(nullptr, "u"), DX_NULL_ARG);
    EXPECT_EQ(sipURLSetUser(url.get(), nullptr), DX_NULL_ARG);
    EXPECT_EQ(sipURLSetPasswd(url.get(), nullptr), DX_NULL_ARG);
    EXPECT_EQ(sipURLSetHost(url.get(), nullptr), DX_NULL_ARG);
    EXPECT_EQ(sipURLSetPort(nullptr, 1), DX_NULL_ARG);
    EXPECT_EQ(sipURLDelUser(nullptr), DX_NULL_ARG);
    EXPECT_EQ(sipURLDelHost(nullptr), DX_NULL_ARG);
    EXPECT_EQ(sipURLAddParamAt(nullptr, param("a", nullptr), 0), DX_NULL_ARG);
    // Deleting position 0 of an empty parameter list or header list is also answered with
    // DX_NULL_ARG, and the getters return 0 or null rather than an error code.
    EXPECT_EQ(sipURLDelParamAt(url.get(), 0), DX_NULL_ARG);
    EXPECT_EQ(sipURLDelHdrAt(url.get(), 0), DX_NULL_ARG);
    EXPECT_EQ(sipURLGetHdrSize(nullptr), 0);
    EXPECT_EQ(sipURLGetUser(url.get()), nullptr);
    EXPECT_EQ(sipURLGetParamAt(url.get(), 0), nullptr);
}

TEST(SipURLAddParamAt, PositionsAndCopies) {
    Url url = parse("sip:h");
    SipURLParam lr = param("lr", nullptr);
    EXPECT_EQ(sipURLAddParamAt(url.get(), param("transport", "udp"), 0), 0);
    EXPECT_EQ(sipURLAddParamAt(url.get(), lr, 0), 0);
    // Position 0 inserts in front; a position past the end gives -1 and leaves the list unchanged.
    EXPECT_EQ(sipURLAddParamAt(url.get(), param("x", "1"), 5), -1);
    std::strcpy(lr.name, "changed"); // the URL holds its own copy
    EXPECT_EQ(str(url.get()), "sip:h;lr;transport=udp");
    SipURLHdr h{};
    std::strcpy(h.name, "subject");
    // Position 1 of the empty header list is refused with DX_NULL_ARG, unlike the -1 the parameter
    // list gives.
    EXPECT_EQ(sipURLAddHdrAt(url.get(), h, 1), DX_NULL_ARG);
    EXPECT_EQ(sipURLAddHdrAt(url.get(), h, 0), 0);
    EXPECT_EQ(sipURLDelParamAt(url.get(), 0), 0);
    // A header with an empty value prints with a trailing '='.
    EXPECT_EQ(str(url.get()), "sip:h;transport=udp?subject=");
    // A record filled to its last character is kept terminated.
    SipURLParam full;
    // Every byte is 'z', so neither the name nor the value has a terminator in the record passed
    // in.
    std::memset(&full, 'z', sizeof full);
    full.flags = SIP_URL_PARAM_VALUE;
    EXPECT_EQ(sipURLAddParamAt(url.get(), full, 1), 0);
    EXPECT_EQ(std::strlen(sipURLGetParamAt(url.get(), 1)->name), static_cast<size_t>(SIP_URL_FIELD_MAX - 1));
    EXPECT_EQ(std::strlen(sipURLGetParamAt(url.get(), 1)->value), static_cast<size_t>(SIP_URL_FIELD_MAX - 1));
}

TEST(SipURLDup, CopyOutlivesTheSource) {
    Url source = parse("sip:carol:pw@chicago.com:5080;maddr=239.255.255.1;lr?h=v&g=w");
    Url copy(sipURLDup(source.get()));
    std::string expected = str(source.get());
    source.reset();
    ASSERT_NE(copy, nullptr);
    // The copy starts without printed text; its fields survive the source's release and print the
    // same text.
    EXPECT_EQ(copy->text, nullptr);
    EXPECT_EQ(str(copy.get()), expected);
    EXPECT_EQ(sipURLDup(nullptr), nullptr);
}

TEST(SipURLToStr, EachCallReplacesTheText) {
    Url url = parse("sip:a@h");
    std::string first = sipURLToStr(url.get());
    sipURLSetHost(url.get(), "other");
    // The host change shows in the next call; the earlier result, already copied, still holds the
    // old host.
    EXPECT_EQ(str(url.get()), "sip:a@other");
    EXPECT_EQ(first, "sip:a@h");
}
} // namespace
