/*
 * Implements the sipText searches and helpers. findUnquoted and findOutsideAddress share find,
 * which takes a fast memchr path when the text holds no double quote. Otherwise it runs the
 * character scan, repeating it with quotes ignored when a quote never closes. The quote and
 * comment helpers walk the text once, skipping the character after each backslash, and the case
 * helpers fold only ASCII letters.
 */
#include "message/sip_text_view.h"

#include <cstdlib>
#include <cstring>

namespace sipText {
namespace {
// The scan of findOutsideAddress; honourQuotes false treats a double quote as any other character.
size_t scan(View v, char c, size_t from, bool addresses, bool honourQuotes, bool* openQuote) {
    // The two states exclude each other: inside an address quotes are not tracked, and inside a
    // quote a "<" opens no address.
    bool quoted = false, inAddress = false;
    for (size_t i = from; i < v.size(); ++i) {
        char x = v[i];
        if (inAddress) {
            if (x == '>') inAddress = false;
        } else if (quoted && x == '\\') {
            // Skips the escaped character, so a backslash-quote inside a quoted string does not
            // end it; outside quotes a backslash is plain.
            ++i; // a quoted pair
        } else if (x == '"' && honourQuotes) {
            quoted = !quoted;
        } else if (!quoted) {
            if (x == c) return i;
            if (x == '<' && addresses) inAddress = true;
        }
    }
    // Reports whether the scan ended inside a quote, so find can tell an unclosed quote from a
    // plain miss.
    if (openQuote) *openQuote = quoted;
    return npos;
}

// The first c of v at or after from outside "<" ... ">" (everywhere when addresses is not set), for a
// text without double quotes.
size_t findPlain(View v, char c, size_t from, bool addresses) {
    const char* p = v.data() + from;
    const char* end = v.data() + v.size();
    for (;;) {
        // A hit may lie inside an address, so the span before it is checked for "<" next; e.g. in
        // "a<b;c>;d" the ';' at 3 is passed over and 6 is returned.
        auto* hit = static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
        if (!addresses) return hit ? static_cast<size_t>(hit - v.data()) : npos;
        auto* open =
            static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>((hit ? hit : end) - p)));
        if (!open) return hit ? static_cast<size_t>(hit - v.data()) : npos;
        auto* close =
            static_cast<const char*>(std::memchr(open + 1, '>', static_cast<size_t>(end - open - 1)));
        // An address that never closes hides every later c, so the search gives npos.
        if (!close) return npos;
        p = close + 1;
    }
}

// A quote that never closes is not a quoted string: the text is then scanned as if it had none.
size_t find(View v, char c, size_t from, bool addresses) {
    // Checking from first also keeps the length v.size() - from below from wrapping around.
    if (from >= v.size()) return npos;
    if (!std::memchr(v.data() + from, '"', v.size() - from)) return findPlain(v, c, from, addresses);
    bool openQuote = false;
    size_t at = scan(v, c, from, addresses, true, &openQuote);
    // Only a miss with a quote left open leads to the second pass; for "a\"b;c" searched for ';'
    // that pass returns 3.
    return at == npos && openQuote ? scan(v, c, from, addresses, false, nullptr) : at;
}
} // namespace

size_t findUnquoted(View v, char c, size_t from) {
    return find(v, c, from, false);
}

size_t findOutsideAddress(View v, char c, size_t from) {
    return find(v, c, from, true);
}

bool quotesClosed(View v) {
    // Empty text or text without a quote counts as closed without running the loop.
    if (v.empty() || !std::memchr(v.data(), '"', v.size())) return true;
    bool quoted = false;
    for (size_t i = 0; i < v.size(); ++i) {
        if (quoted && v[i] == '\\')
            ++i;
        else if (v[i] == '"')
            quoted = !quoted;
    }
    return !quoted;
}

size_t commentLength(View v) {
    int depth = 0;
    // Depth counts open parentheses; a ')' at depth 0 is ignored, and the result is the index
    // after the ')' that brings depth back to zero, so "(a(b))c" gives 6.
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\') {
            ++i;
        } else if (v[i] == '(') {
            ++depth;
        } else if (v[i] == ')' && depth > 0 && --depth == 0) {
            return i + 1;
        }
    }
    return npos;
}

bool parensBalanced(View v) {
    if (v.empty() || !std::memchr(v.data(), '(', v.size())) return true;
    int depth = 0;
    // A stray ')' at depth 0 is ignored, so "())" is balanced while ")(" is not.
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\')
            ++i;
        else if (v[i] == '(')
            ++depth;
        else if (v[i] == ')' && depth > 0)
            --depth;
    }
    return depth == 0;
}

namespace {
char lower(char c) {
    // Only A to Z are folded; every other byte, non-ASCII included, compares exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
} // namespace

bool equalsNoCase(View a, View b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool startsWithNoCase(View v, View prefix) {
    // The size check runs first, so substr never gets a start past the end.
    return v.size() >= prefix.size() && equalsNoCase(v.substr(0, prefix.size()), prefix);
}

char* dup(View v) {
    auto* copy = static_cast<char*>(std::malloc(v.size() + 1));
    if (!copy) return nullptr;
    // memcpy is skipped for an empty view, whose data() may be null.
    if (!v.empty()) std::memcpy(copy, v.data(), v.size());
    copy[v.size()] = '\0';
    return copy;
}
} // namespace sipText
