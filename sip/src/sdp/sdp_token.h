// Cutting session description text into lines and a line into tokens.
//
// Tokens, from left to right: a run of spaces and tabs (one token reading " "); a line prefix ("v=",
// "o=", ... wherever it occurs); a line break (CR LF, CR or LF); ":" or "/"; else a word, up to the
// next of these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum SdpTokenKind { SDP_TOK_SPACE, SDP_TOK_PREFIX, SDP_TOK_EOL, SDP_TOK_COLON, SDP_TOK_SLASH, SDP_TOK_WORD };

struct SdpToken {
    SdpTokenKind kind;
    std::string_view text;
};

std::vector<SdpToken> sdpTokenize(std::string_view text);

// Lines, each with its line break; the last may lack one. A line that begins with a space or tab ends
// the line structure: it and the rest of the text come back as one last line.
std::vector<std::string_view> sdpSplitLines(std::string_view text);

// A cursor over the tokens of one line.
class SdpTokens {
  public:
    explicit SdpTokens(std::string_view line) : tokens_(sdpTokenize(line)) {}

    bool empty() const { return tokens_.empty(); }
    // Any token left, the line break included.
    bool hasMore() const { return pos_ < tokens_.size(); }
    // No token left before the line break.
    bool atEnd() const { return !hasMore() || tokens_[pos_].kind == SDP_TOK_EOL; }
    // Consumes the next token when it is of kind.
    bool take(SdpTokenKind kind);
    // Consumes the first token when it is the prefix letter + "=".
    bool takePrefix(char letter);
    // Consumes the next token when it is a word.
    bool takeWord(std::string_view* word);
    // Consumes the space before a field: 0; missing when the line ends there; structure for another
    // token.
    int takeSpace(int missing, int structure);
    // Joins the tokens up to the line break (or up to a space, or a "/", when asked) and consumes them.
    std::string join(bool stopAtSpace = false, bool stopAtSlash = false);

  private:
    std::vector<SdpToken> tokens_;
    size_t pos_ = 0;
};

// Decimal digits only, not empty, value at most max (below 2^32).
bool sdpDecimal(std::string_view word, uint64_t max, uint64_t* value);
// Decimal digits only, not empty, of any length: the value modulo 2^32.
bool sdpDecimalLow32(std::string_view word, uint32_t* value);
