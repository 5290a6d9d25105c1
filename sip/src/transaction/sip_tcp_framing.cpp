/*
 * Carries out the two framing checks the TCP reader needs. SipHdrEnd is a byte-at-a-time state
 * machine that spots the blank line ending a header block. sipTCPExpectedLength then hands the
 * completed block's header lines to the message layer to learn the body length.
 */
#include "transaction/sip_tcp_framing.h"

#include "message/sip_hdr_line.h"
#include "message/sip_msg_parts.h"
#include "message/sip_msg_text.h"

#include <string>

// States: 0 is none, 1 is after CR, 2 is after CR LF, 3 is after CR LF CR, 4 is after a bare LF.
// For "\r\n\r\n" the states run 1, 2, 3 and then true; for "\n\n" they run 4 and then true.
// "\r\n\n" gives 1, 2, then 0, so it does not end the block.
bool SipHdrEnd::feed(char c) {
    switch (state_) {
    case 0:
        state_ = c == '\r' ? 1 : c == '\n' ? 4 : 0;
        return false;
    case 1:
        state_ = c == '\n' ? 2 : 0;
        return false;
    case 2:
        state_ = c == '\r' ? 3 : 0;
        return false;
    default: // 3 and 4
        if (c == '\n') {
            state_ = 0;
            return true;
        }
        state_ = 0;
        return false;
    }
}

int sipTCPMsgKind(const char* text) {
    if (!text) return SIP_MSG_UNKNOWN;
    while (*text == '\r' || *text == '\n')
        ++text;
    return sipMsgKindOf(text);
}

long sipTCPExpectedLength(std::string_view block) {
    // The reader calls this only after a terminator, so a block of 4 bytes or fewer holds nothing
    // but line breaks.
    if (block.size() <= 4) return -1;
    const std::string text(block);
    if (sipTCPMsgKind(text.c_str()) == SIP_MSG_UNKNOWN) return SIP_TCP_LENGTH_UNKNOWN;
    // Skipping the leading line breaks makes lf the end of the start line, so the split begins at
    // the first header line.
    const size_t start = text.find_first_not_of("\r\n");
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return SIP_TCP_LENGTH_UNKNOWN;

    SipHdrLine* first = sipHdrLineNew();
    if (!first) return SIP_TCP_LENGTH_UNKNOWN;
    // The lines cut before any fault count: a bare line feed ends the split, not the lines before it.
    sipHdrBlockSplit(text.c_str() + lf + 1, nullptr, first);
    SipBody body{0, nullptr};
    // Only a return of 1 from the body reader counts as a known length; anything else leaves the
    // message waiting for a time-out.
    long expected = sipMsgReadBody(nullptr, first, &body) == 1 ? body.length : SIP_TCP_LENGTH_UNKNOWN;
    sipHdrLineFree(first);
    return expected;
}
