// Contact: entries, expiry in seconds or as a date, parameters, comments, and the public text form.
#include "addr_hdr_fixtures.h"
#include "message/sip_contact.h"

#include <gtest/gtest.h>
#include <string>

namespace {
struct ContactFree {
    void operator()(SipContact* c) const { sipContactFree(c); }
};
using Contact = std::unique_ptr<SipContact, ContactFree>;

std::string asStr(const SipContact* c) {
    int length = 0;
    sipContactAsStr(c, nullptr, 0, &length);
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    if (sipContactAsStr(c, buffer.data(), length + 1, &length) != 1) return "(refused)";
    return buffer.substr(0, static_cast<size_t>(length));
}

TEST(SipContact, TwoValuesGiveTwoEntriesOnTwoLines) {
    // The second address is shorter than the first: its parameters are still found.
    Contact c(sipContactNewFromText("Contact: \"Mr. Watson\" <sip:watson@worcester.bell-telephone.com>;q=0.7;"
                                    "expires=3600, <sip:w@b.com>;q=0.1\r\n"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->count, 2);
    SipContactAddr* first = c->first;
    EXPECT_STREQ(first->addr->displayName, "\"Mr. Watson\"");
    EXPECT_EQ(first->expires, 3600);
    ASSERT_EQ(first->paramCount, 1);
    EXPECT_STREQ(first->params->name, "q");
    SipContactAddr* second = first->next;
    EXPECT_EQ(c->last, second);
    EXPECT_STREQ(second->addr->url, "sip:w@b.com");
    EXPECT_EQ(second->expires, -1);
    ASSERT_EQ(second->paramCount, 1);
    EXPECT_STREQ(second->params->value, "0.1");
    EXPECT_EQ(asStr(c.get()),
              "Contact:\"Mr. Watson\"<sip:watson@worcester.bell-telephone.com>;expires=3600;q=0.7\r\n"
              "Contact:<sip:w@b.com>;q=0.1\r\n");
}

TEST(SipContact, ExpiryAsADate) {
    // Quoted, the date is one value element; unquoted, its comma cut it and it is joined back.
    for (const char* line : {"Contact: <sip:a@h>;expires=\"Sat, 13 Nov 2010 23:29:00 GMT\";q=1\r\n",
                             "Contact: <sip:a@h>;expires=Sat, 13 Nov 2010 23:29:00 GMT;q=1\r\n"}) {
        Contact c(sipContactNewFromText(line));
        ASSERT_NE(c, nullptr) << line;
        ASSERT_EQ(c->count, 1) << line;
        EXPECT_EQ(c->first->expires, -1);
        ASSERT_NE(c->first->expiresDate, nullptr);
        EXPECT_STREQ(c->first->expiresDate->year, "2010");
        EXPECT_EQ(asStr(c.get()), "Contact:<sip:a@h>;expires=\"Sat, 13 Nov 2010 23:29:00 GMT\";q=1\r\n");
    }
}

TEST(SipContact, Forms) {
    struct Case {
        const char* line;
        const char* printed;
    } cases[] = {
        {"m: *", "Contact:*\r\n"},
        {"Contact: <sip:a@h>;expires=000", "Contact:<sip:a@h>;expires=0\r\n"},
        {"Contact: <sip:a@h>;expires", "Contact:<sip:a@h>;expires\r\n"},
        // A comment, with a comma inside it, kept without its parentheses.
        {"Contact: <sip:a@h>;q=1 (home, (main) line)", "Contact:<sip:a@h>;q=1(home, (main) line)\r\n"},
        // Parentheses inside a quoted display name are no comment.
        {"Contact: \"Bob (home)\" <sip:bob@h>", "Contact:\"Bob (home)\"<sip:bob@h>\r\n"},
        // baresip and kamailio forms.
        {"Contact: "
         "<sip:alice-0x1@127.0.0.1:5060;transport=udp>;expires=3600;+sip.instance=\"<urn:uuid:1-2>\";"
         "reg-id=1",
         "Contact:<sip:alice-0x1@127.0.0.1:5060;transport=udp>;expires=3600;+sip.instance=\"<urn:uuid:1-2>\";"
         "reg-id=1\r\n"},
    };
    for (const Case& c : cases) {
        Contact contact(sipContactNewFromText(c.line));
        ASSERT_NE(contact, nullptr) << c.line;
        EXPECT_EQ(asStr(contact.get()), c.printed) << c.line;
    }
}

TEST(SipContact, Refusals) {
    for (const char* line : {"Contact: <sip:a@h> (open", "Contact: <sip:a@h> (closed) trailing",
                             "Contact: <sip:a@h", "Contact: <sip:a@h>, Bob <sip:b@h"}) {
        EXPECT_EQ(sipContactNewFromText(line), nullptr) << line;
    }
    EXPECT_EQ(sipContactNewFromText(nullptr), nullptr);
    EXPECT_EQ(sipContactNewFromText("no colon"), nullptr);
    EXPECT_EQ(sipContactFree(nullptr), 1);
}

TEST(SipContactAsStr, BufferTooSmallReportsTheLength) {
    Contact c(sipContactNewFromText("Contact: <sip:a@h>;q=1\r\n"));
    const std::string expected = "Contact:<sip:a@h>;q=1\r\n";
    std::string buffer(expected.size(), '#'); // no room for the terminator
    int length = -1;
    EXPECT_EQ(sipContactAsStr(c.get(), buffer.data(), static_cast<int>(buffer.size()), &length), 0);
    EXPECT_EQ(length, static_cast<int>(expected.size()));
    EXPECT_EQ(buffer, std::string(expected.size(), '#'));
    buffer.assign(expected.size() + 1, '#');
    EXPECT_EQ(sipContactAsStr(c.get(), buffer.data(), static_cast<int>(buffer.size()), &length), 1);
    EXPECT_EQ(buffer.c_str(), expected);
}

TEST(SipContactAsStr, AddressBeyondItsPrintBufferIsRefused) {
    std::string url(SIP_ADDR_PRINT_MAX, 'u');
    Contact c(sipContactNewFromText(("Contact: <sip:a@h>, <" + url + ">").c_str()));
    ASSERT_NE(c, nullptr);
    std::string buffer(4096, '#');
    int length = 0;
    EXPECT_EQ(sipContactAsStr(c.get(), buffer.data(), static_cast<int>(buffer.size()), &length), 0);
    EXPECT_EQ(buffer, std::string(4096, '#'));
}

TEST(SipContact, ChainedCopyKeepsOrder) {
    Contact c(
        sipContactNewFromText("Contact: <sip:1@h>, <sip:2@h>;expires=\"Mon, 01 Jan 2024 00:00:00 GMT\" (c)"));
    Contact copy(sipContactDup(c.get()));
    std::string expected = asStr(c.get());
    c.reset();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 2);
    EXPECT_EQ(asStr(copy.get()), expected);
}
} // namespace
