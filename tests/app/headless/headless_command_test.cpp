/*
 * Checks parseHeadlessCommand table by table: each accepted console line must yield the expected
 * verb, URI and key, and each refused line must fail with an error holding a given phrase. Every
 * case gets a fresh HeadlessCommand and error string, because the parser fills both by reference.
 */
#include "app/headless/headless_command.h"

#include <gtest/gtest.h>

namespace {

// Padding with spaces, tabs and a trailing carriage return is tolerated, and a blank line gives
// None. Key maps digits to themselves, # to 10 and * to 11. An empty uri and a key of -1 mark
// verbs without that argument.
TEST(HeadlessCommand, EveryVerbAndItsArgument) {
    struct Case {
        const char* line;
        HeadlessVerb verb;
        const char* uri;
        int key;
    } cases[] = {
        {"dial sip:bob@127.0.0.1:5070", HeadlessVerb::Dial, "sip:bob@127.0.0.1:5070", -1},
        {"  dial   sip:bob@host  \r", HeadlessVerb::Dial, "sip:bob@host", -1},
        {"answer", HeadlessVerb::Answer, "", -1},
        {"reject", HeadlessVerb::Reject, "", -1},
        {"hangup", HeadlessVerb::HangUp, "", -1},
        {"cancel", HeadlessVerb::Cancel, "", -1},
        {"register", HeadlessVerb::Register, "", -1},
        {"unregister", HeadlessVerb::Unregister, "", -1},
        {"query", HeadlessVerb::Query, "", -1},
        {"key 0", HeadlessVerb::Key, "", 0},
        {"key 9", HeadlessVerb::Key, "", 9},
        {"key #", HeadlessVerb::Key, "", 10},
        {"key *", HeadlessVerb::Key, "", 11},
        {"reset", HeadlessVerb::Reset, "", -1},
        {"status", HeadlessVerb::Status, "", -1},
        {"help", HeadlessVerb::Help, "", -1},
        {"quit", HeadlessVerb::Quit, "", -1},
        {"", HeadlessVerb::None, "", -1},
        {"   \t", HeadlessVerb::None, "", -1},
    };
    for (const Case& c : cases) {
        HeadlessCommand command;
        std::string error;
        // The fatal assertion stops at the first refused line and prints the parser's reason with
        // it.
        ASSERT_TRUE(parseHeadlessCommand(c.line, command, error)) << c.line << ": " << error;
        EXPECT_EQ(command.verb, c.verb) << c.line;
        EXPECT_EQ(command.uri, c.uri) << c.line;
        EXPECT_EQ(command.key, c.key) << c.line;
    }
}

// Verbs are case sensitive, dial needs exactly one URI, key accepts one 0-9, * or # and nothing
// else, and argument-less verbs refuse any extra word. Only a substring of each reason is fixed.
TEST(HeadlessCommand, BadLinesAreRefusedWithAReason) {
    struct Case {
        const char* line;
        const char* reasonHas;
    } cases[] = {
        {"dail sip:bob@host", "unknown command"},
        {"DIAL sip:bob@host", "unknown command"},
        {"dial", "usage: dial"},
        {"dial sip:a@b sip:c@d", "usage: dial"},
        {"key", "usage: key"},
        {"key 12", "usage: key"},
        {"key a", "usage: key"},
        {"answer now", "takes no argument"},
        {"quit 0", "takes no argument"},
    };
    for (const Case& c : cases) {
        HeadlessCommand command;
        std::string error;
        EXPECT_FALSE(parseHeadlessCommand(c.line, command, error)) << c.line;
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.line << ": " << error;
    }
}

} // namespace
