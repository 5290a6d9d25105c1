// s=, i=, u=, e= and p=: a prefix and free text.
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_token.h"

namespace {
// Longest text of these lines.
constexpr size_t kTextMax = 1023;

// Error codes one letter's parser returns: no tokens at all, a first token other than that
// letter's prefix, and no text after the prefix.
struct TextCodes {
    char letter;
    int structure, prefix, missing;
};
constexpr TextCodes kCodes[] = {
    {'s', SDP_TS_ERR_STRUCT, SDP_TS_ERR_PREFIX, SDP_TS_ERR_TEXT},
    {'i', SDP_TI_ERR_STRUCT, SDP_TI_ERR_PREFIX, SDP_TI_ERR_TEXT},
    {'u', SDP_TU_ERR_STRUCT, SDP_TU_ERR_PREFIX, SDP_TU_ERR_TEXT},
    {'e', SDP_TE_ERR_PREFIX, SDP_TE_ERR_PREFIX, SDP_TE_ERR_TEXT},
    {'p', SDP_TP_ERR_PREFIX, SDP_TP_ERR_PREFIX, SDP_TP_ERR_TEXT},
};
} // namespace

// Finds the codes for letter, and returns -1 for a letter not in the table. The text is every
// token after the prefix joined up to the line break, so runs of spaces and tabs come back as one
// space: "s=a \t b" gives "a b". Text over 1023 bytes gives -1, and *text changes only on success.
int sdpTextLineParse(std::string_view line, char letter, std::string* text) {
    const TextCodes* codes = nullptr;
    for (const TextCodes& c : kCodes)
        if (c.letter == letter) codes = &c;
    if (!codes) return -1;
    SdpTokens t(line);
    if (t.empty()) return codes->structure;
    if (!t.takePrefix(letter)) return codes->prefix;
    std::string value = t.join();
    if (value.empty()) return codes->missing;
    if (value.size() > kTextMax) return -1;
    *text = std::move(value);
    return 0;
}

// text must not be null, since it is appended as a C string; its blanks are kept as they stand,
// not collapsed as the parser does.
void sdpTextLineAppend(char letter, const char* text, std::string& out) {
    out.append(1, letter).append("=").append(text).append("\r\n");
}
