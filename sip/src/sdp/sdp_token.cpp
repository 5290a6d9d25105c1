/*
 * Splits a description into lines and a line into tokens, and gives the line parsers a cursor over
 * those tokens with the decimal readers they use. A prefix of a known letter followed by '=' is
 * cut out wherever it stands, so "s=ab=c" tokenizes as the prefix "s=", the word "a", the prefix
 * "b=" and the word "c". join pastes the token texts back into "ab=c". Blank runs become a single
 * " " token, which is why joined text has its spaces collapsed.
 */
#include "sdp/sdp_token.h"

namespace {
// Only these letters form a prefix token; "x=" inside a line stays part of a word.
constexpr std::string_view kPrefixLetters = "vosiuepbcrztkam";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isPrefixAt(std::string_view t, size_t i) {
    return i + 1 < t.size() && t[i + 1] == '=' && kPrefixLetters.find(t[i]) != std::string_view::npos;
}

// A word stops at a blank, a line break, ':', '/', or the start of a prefix, so "ab=c" splits
// before "b=".
bool endsWord(std::string_view t, size_t i) {
    char c = t[i];
    return isBlank(c) || c == '\r' || c == '\n' || c == ':' || c == '/' || isPrefixAt(t, i);
}
} // namespace

std::vector<SdpToken> sdpTokenize(std::string_view t) {
    std::vector<SdpToken> tokens;
    size_t i = 0;
    while (i < t.size()) {
        char c = t[i];
        size_t start = i;
        if (isBlank(c)) {
            while (i < t.size() && isBlank(t[i]))
                ++i;
            tokens.push_back({SDP_TOK_SPACE, " "});
        } else if (isPrefixAt(t, i)) {
            i += 2;
            tokens.push_back({SDP_TOK_PREFIX, t.substr(start, 2)});
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one break, and a lone CR or LF as one each.
            i += (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
            tokens.push_back({SDP_TOK_EOL, t.substr(start, i - start)});
        } else if (c == ':' || c == '/') {
            ++i;
            tokens.push_back({c == ':' ? SDP_TOK_COLON : SDP_TOK_SLASH, t.substr(start, 1)});
        } else {
            ++i;
            while (i < t.size() && !endsWord(t, i))
                ++i;
            tokens.push_back({SDP_TOK_WORD, t.substr(start, i - start)});
        }
    }
    return tokens;
}

// Empty text gives no lines. A final piece without a break is pushed and ends the loop.
std::vector<std::string_view> sdpSplitLines(std::string_view t) {
    std::vector<std::string_view> lines;
    size_t i = 0;
    while (i < t.size()) {
        size_t brk = t.find_first_of("\r\n", i);
        // A line that starts with a blank, or text with no break left, takes everything that
        // remains.
        if (isBlank(t[i]) || brk == std::string_view::npos) {
            lines.push_back(t.substr(i));
            break;
        }
        size_t end = brk + ((t[brk] == '\r' && brk + 1 < t.size() && t[brk + 1] == '\n') ? 2 : 1);
        lines.push_back(t.substr(i, end - i));
        i = end;
    }
    return lines;
}

bool SdpTokens::take(SdpTokenKind kind) {
    if (!hasMore() || tokens_[pos_].kind != kind) return false;
    ++pos_;
    return true;
}

// Matches only at the first token, so a letter appearing later in the line is never taken as this
// line's prefix.
bool SdpTokens::takePrefix(char letter) {
    if (pos_ != 0 || !hasMore() || tokens_[0].kind != SDP_TOK_PREFIX || tokens_[0].text[0] != letter)
        return false;
    ++pos_;
    return true;
}

bool SdpTokens::takeWord(std::string_view* word) {
    if (!hasMore() || tokens_[pos_].kind != SDP_TOK_WORD) return false;
    *word = tokens_[pos_++].text;
    return true;
}

// The line break counts as the end, so "t=0" followed by CR LF gives the missing code, not the
// structure code.
int SdpTokens::takeSpace(int missing, int structure) {
    if (atEnd()) return missing;
    return take(SDP_TOK_SPACE) ? 0 : structure;
}

// The line break is not consumed, so atEnd stays true after a full join.
std::string SdpTokens::join(bool stopAtSpace, bool stopAtSlash) {
    std::string text;
    for (; !atEnd(); ++pos_) {
        SdpTokenKind kind = tokens_[pos_].kind;
        if ((stopAtSpace && kind == SDP_TOK_SPACE) || (stopAtSlash && kind == SDP_TOK_SLASH)) break;
        text += tokens_[pos_].text;
    }
    return text;
}

// max is checked after each digit, so v stays at most max before the next multiply and cannot
// overflow 64 bits. Leading zeros are accepted: "007" gives 7, and with max 65535, "65536" fails
// on its last digit.
bool sdpDecimal(std::string_view word, uint64_t max, uint64_t* value) {
    if (word.empty()) return false;
    uint64_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > max) return false;
    }
    *value = v;
    return true;
}

// Unsigned arithmetic keeps the residue modulo 2^32 at every step: "4294967296" gives 0 and
// "4294967297" gives 1.
bool sdpDecimalLow32(std::string_view word, uint32_t* value) {
    if (word.empty()) return false;
    uint32_t v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        v = v * 10u + static_cast<uint32_t>(c - '0'); // wraps: the low 32 bits of the whole number
    }
    *value = v;
    return true;
}
