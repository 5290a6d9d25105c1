/*
 * Parses one console line into a HeadlessCommand by matching its first word against a fixed verb
 * table and checking the argument each verb requires. Only the first three words are read, enough
 * to tell a missing or surplus argument. The help text lists the same verbs for the user.
 */
#include "app/headless/headless_command.h"

#include <array>
#include <sstream>

namespace {

struct VerbName {
    const char* name;
    HeadlessVerb verb;
    bool takesArgument;
};

// Verbs match exactly and are case-sensitive, so "Dial" is unknown.
constexpr std::array<VerbName, 13> kVerbs{{
    {"dial", HeadlessVerb::Dial, true},
    {"answer", HeadlessVerb::Answer, false},
    {"reject", HeadlessVerb::Reject, false},
    {"hangup", HeadlessVerb::HangUp, false},
    {"cancel", HeadlessVerb::Cancel, false},
    {"register", HeadlessVerb::Register, false},
    {"unregister", HeadlessVerb::Unregister, false},
    {"query", HeadlessVerb::Query, false},
    {"key", HeadlessVerb::Key, true},
    {"reset", HeadlessVerb::Reset, false},
    {"status", HeadlessVerb::Status, false},
    {"help", HeadlessVerb::Help, false},
    {"quit", HeadlessVerb::Quit, false},
}};

// For example, "7" gives 7, "#" gives 10 and "*" gives 11. Anything longer than one character,
// such as "12", gives -1.
int keyIndex(const std::string& key) {
    if (key.size() != 1) return -1;
    char c = key[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c == '#') return 10;
    if (c == '*') return 11;
    return -1;
}

} // namespace

// A blank line succeeds with verb None. error is written only on failure. A rejected key argument
// leaves verb set to Key with key -1, so callers must check the result rather than the verb.
bool parseHeadlessCommand(const std::string& line, HeadlessCommand& command, std::string& error) {
    std::istringstream in(line);
    std::string word;
    command = HeadlessCommand{};
    if (!(in >> word)) return true;
    std::string argument;
    in >> argument;
    std::string extra;
    in >> extra;

    for (const VerbName& v : kVerbs) {
        if (word != v.name) continue;
        if (!v.takesArgument && !argument.empty()) {
            error = word + " takes no argument";
            return false;
        }
        // A verb that takes an argument is refused when the argument is missing and when a third
        // word follows it.
        if (v.takesArgument && (argument.empty() || !extra.empty())) {
            error = v.verb == HeadlessVerb::Dial ? "usage: dial <uri>" : "usage: key <0-9 * #>";
            return false;
        }
        command.verb = v.verb;
        if (v.verb == HeadlessVerb::Dial) command.uri = argument;
        if (v.verb == HeadlessVerb::Key) {
            command.key = keyIndex(argument);
            if (command.key < 0) {
                error = "usage: key <0-9 * #>";
                return false;
            }
        }
        return true;
    }
    error = "unknown command \"" + word + "\" (type help)";
    return false;
}

// One line per verb of kVerbs, in the table's order.
const char* headlessCommandHelp() {
    return "dial <uri>   call the SIP URI\n"
           "answer       answer the ringing call\n"
           "reject       refuse the ringing call (606)\n"
           "hangup       end, cancel or refuse the current call\n"
           "cancel       cancel the outgoing call\n"
           "register     register with the registrar\n"
           "unregister   remove every registration\n"
           "query        ask the registrar for the registrations\n"
           "key <k>      play key k (0-9 * #), sent in-band during a G.711 call\n"
           "reset        restart the phone (the current call is released)\n"
           "status       call state, registration, codec and call time\n"
           "help         this list\n"
           "quit         end the phone\n";
}
