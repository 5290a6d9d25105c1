/*
 * Finds the header kind of a name by a case-insensitive lookup in a table built from the kind
 * table on first use. The table buckets names by length and first letter, so a lookup trims
 * blanks, picks one bucket and compares at most kPerBucket names. sipHdrTypeOf trims its argument
 * in place and then delegates to sipHdrTypeOfText. Building the table stops the program if a name
 * does not fit its buckets.
 */
#include "message/sip_hdr_type.h"

#include "adt/c_str.h"
#include "message/sip_hdr_kind.h"

#include <cstdlib>
#include <cstring>

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Header names are ASCII tokens: only A to Z fold.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool sameIgnoringCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The names of the kind table bucketed by length and first letter, so a lookup compares at most a
// few candidates.
constexpr size_t kLongestName = 19; // "Proxy-Authorization"
constexpr int kPerBucket = 4;

struct Names {
    // Only the first size[n][letter] slots of a bucket are ever read, so the rest can stay unset.
    SipHdrType bucket[kLongestName + 1][26][kPerBucket];
    int size[kLongestName + 1][26] = {};

    Names() {
        for (int kind = 0; kind < SIP_HDR_KIND_COUNT; ++kind) {
            const char* text = sipHdrKindInfo(kind)->name;
            if (!text) continue;
            size_t n = std::strlen(text);
            int letter = lower(text[0]) - 'a';
            // Aborts for a name longer than kLongestName, a name that does not start with a
            // letter, or a fifth name in one bucket. Either the table covers every name or the
            // program stops.
            if (n > kLongestName || letter < 0 || letter >= 26 || size[n][letter] == kPerBucket) std::abort();
            bucket[n][letter][size[n][letter]++] = static_cast<SipHdrType>(kind);
        }
    }
};

// A function-local static, so the table is built on the first call.
const Names& names() {
    static const Names table;
    return table;
}
} // namespace

SipHdrType sipHdrTypeOfText(const char* name, int length) {
    if (!name || length <= 0) return SIP_HDR_UNKNOWN;
    // strnlen stops at a terminator within length, so a shorter string is never read past its end.
    size_t end = strnlen(name, static_cast<size_t>(length));
    size_t start = 0;
    while (start < end && isBlank(name[start]))
        ++start;
    while (end > start && isBlank(name[end - 1]))
        --end;
    size_t n = end - start;
    int letter = n > 0 ? lower(name[start]) - 'a' : -1;
    // Example: " Via " trims to "Via", so n is 3 and letter is 'v' - 'a', which is 21. Only bucket
    // [3][21] is searched. The compact "v" goes to bucket [1][21].
    if (n == 0 || n > kLongestName || letter < 0 || letter >= 26) return SIP_HDR_UNKNOWN;
    const Names& table = names();
    for (int i = 0; i < table.size[n][letter]; ++i) {
        SipHdrType kind = table.bucket[n][letter][i];
        // Every candidate's name has exactly n characters, so comparing n characters is an exact
        // match that ignores case.
        if (sameIgnoringCase(name + start, sipHdrKindInfo(kind)->name, n)) return kind;
    }
    return SIP_HDR_UNKNOWN;
}

SipHdrType sipHdrTypeOf(char* name) {
    if (!name) return SIP_HDR_UNKNOWN;
    cStrTrim(name);
    return sipHdrTypeOfText(name, static_cast<int>(std::strlen(name)));
}
