// Small helpers over std::string_view that the header grammars share: blank trimming, searches that
// step over quoted strings and angle-bracketed addresses, and owned copies.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sipText {
using View = std::string_view;
constexpr size_t npos = View::npos;

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

inline View trim(View v) {
    size_t start = 0, end = v.size();
    while (start < end && isBlank(v[start]))
        ++start;
    while (end > start && isBlank(v[end - 1]))
        --end;
    return v.substr(start, end - start);
}

// Position of the first c outside double-quoted strings (in which a backslash escapes the next
// character), or npos. A double quote that never closes starts no quoted string.
size_t findUnquoted(View v, char c, size_t from = 0);
// Position of the first c outside double-quoted strings and outside "<" ... ">", or npos.
size_t findOutsideAddress(View v, char c, size_t from = 0);
// True when every quoted string of v closes (a backslash inside one escapes the next character). A
// header value element whose quoted string runs to the end of its line does not parse.
bool quotesClosed(View v);
// Position of the first "(" outside quoted strings and angle brackets, or npos.
inline size_t findComment(View v) {
    return findOutsideAddress(v, '(');
}
// The length of a comment that starts with "(" at v[0], up to and including its matching ")"; a
// backslash escapes the next character. npos when it does not close.
size_t commentLength(View v);
// True when every "(" of v has its ")" (backslash escapes counted).
bool parensBalanced(View v);

// Compares ignoring the case of ASCII letters.
bool equalsNoCase(View a, View b);
bool startsWithNoCase(View v, View prefix);

// The texts one after the other.
inline std::string join(std::initializer_list<View> parts) {
    size_t n = 0;
    for (View p : parts)
        n += p.size();
    std::string out;
    out.reserve(n);
    for (View p : parts)
        out.append(p);
    return out;
}

// A new NUL-terminated copy (free with free()), or null when memory runs out.
char* dup(View v);

// Calls f(piece) for every piece of v between separators (pieces may be empty).
template <typename F>
void split(View v, char separator, F&& f) {
    for (;;) {
        size_t at = v.find(separator);
        f(v.substr(0, at));
        if (at == npos) return;
        v.remove_prefix(at + 1);
    }
}

// As split, with separators inside quoted strings left alone (a quoted parameter value may hold one).
template <typename F>
void splitUnquoted(View v, char separator, F&& f) {
    for (;;) {
        size_t at = findUnquoted(v, separator);
        f(v.substr(0, at));
        if (at == npos) return;
        v.remove_prefix(at + 1);
    }
}
} // namespace sipText
