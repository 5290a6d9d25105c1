// Framing of SIP messages on a TCP stream: the end of the header block and the body length.
#pragma once

#include <string_view>

// Largest message (header block and body together) the TCP reader delivers; a longer one is read to
// its end, dropped and logged.
constexpr int SIP_TCP_MAX_MESSAGE = 20000;
// Expected body length while none is known: the message never completes before a time-out.
constexpr long SIP_TCP_LENGTH_UNKNOWN = 100000000;

// Recognises the end of a header block, fed one byte at a time: CR LF CR LF, or two LFs where the
// first was not preceded by CR.
class SipHdrEnd {
  public:
    // True when c ends the header block.
    bool feed(char c);
    void reset() { state_ = 0; }

  private:
    int state_ = 0;
};

// The body length announced by a complete header block: -1 for a block of at most 4 bytes (only line
// breaks); the first Content-Length value of a request or response block; SIP_TCP_LENGTH_UNKNOWN
// for a block without Content-Length or whose text is neither a request nor a response. Line breaks
// before the start line are skipped when the block is classified.
long sipTCPExpectedLength(std::string_view block);
// The message kind (SipMsgKind) of a text, line breaks before its start line skipped.
int sipTCPMsgKind(const char* text);
