/*
 * Small helpers on NUL-terminated strings: duplication, in-place trimming, quoting and unquoting,
 * uppercasing, case-insensitive comparison and integer formatting. The in-place functions shift
 * the text with memmove and return the same pointer. Most of the others return nullptr or -1 for
 * null arguments or a buffer too small.
 */
#include "adt/c_str.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace {
// Quoting adds three bytes, two quotes and the NUL, so 1021 characters need 1024 bytes; the
// caller's buffer must hold length + 3.
constexpr size_t kQuoteMax = 1021;
constexpr size_t kUnquoteLimit = 1024;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Passed through unsigned char so bytes above 127 reach toupper as non-negative values; the result
// follows the current C locale.
int upper(char c) { return std::toupper(static_cast<unsigned char>(c)); }

// Only called after a mismatch, so it never yields 0.
int order(int a, int b) { return a < b ? -1 : 1; }
} // namespace

// The copy comes from strdup and is released with free.
char* cStrDup(const char* text) { return text ? strdup(text) : nullptr; }

char* cStrTrim(char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    while (length > 0 && isBlank(text[length - 1])) --length;
    size_t start = 0;
    while (start < length && isBlank(text[start])) ++start;
    std::memmove(text, text + start, length - start);
    text[length - start] = '\0';
    return text;
}

char* cStrToUpper(const char* text, char* out, int size) {
    if (!text || !out || size <= 0) return nullptr;
    size_t length = std::strlen(text);
    if (length + 1 > static_cast<size_t>(size)) return nullptr;
    // Copies the terminator too, hence the length + 1 check above.
    for (size_t i = 0; i <= length; ++i) out[i] = static_cast<char>(upper(text[i]));
    return out;
}

int cStrICmp(const char* a, const char* b) {
    if (!a || !b) return -1;
    for (;; ++a, ++b) {
        int ca = upper(*a), cb = upper(*b);
        // Results are only -1, 0 or 1; a null argument gives -1.
        if (ca != cb) return order(ca, cb);
        if (ca == 0) return 0;
    }
}

int cStrNICmp(const char* a, const char* b, int n) {
    if (!a || !b) return -1;
    for (int i = 0; i < n; ++i, ++a, ++b) {
        int ca = upper(*a), cb = upper(*b);
        if (ca != cb) return order(ca, cb);
        // Stops at a shared terminator before n; an n of 0 or less compares nothing and gives 0.
        if (ca == 0) return 0;
    }
    return 0;
}

char* cStrQuote(char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    if (length > kQuoteMax) return nullptr;
    // Shifts the text right by one to make room for the opening quote.
    std::memmove(text + 1, text, length);
    text[0] = '"';
    text[length + 1] = '"';
    text[length + 2] = '\0';
    return text;
}

char* cStrUnquote(char* text) {
    if (!text) return nullptr;
    size_t length = std::strlen(text);
    if (length >= kUnquoteLimit) return nullptr;
    size_t start = 0;
    while (start < length && text[start] == ' ') ++start;
    if (start < length && text[start] == '"') ++start;
    while (length > start && isBlank(text[length - 1])) --length;
    if (length > start && text[length - 1] == '"') --length;
    std::memmove(text, text + start, length - start);
    text[length - start] = '\0';
    return text;
}

char* cStrFromInt(int value, char* out, int size) {
    if (!out || size < 0) return nullptr;
    char digits[16];
    // 16 characters hold any int, which needs at most 11 with the minus sign.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    size_t length = static_cast<size_t>(end - digits);
    // A size of 0 always fails, as the NUL needs a byte.
    if (ec != std::errc() || length + 1 > static_cast<size_t>(size)) return nullptr;
    std::memcpy(out, digits, length);
    out[length] = '\0';
    return out;
}
