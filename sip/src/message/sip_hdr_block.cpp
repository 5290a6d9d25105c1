#include "message/sip_hdr_line.h"

#include <cstdlib>
#include <cstring>

namespace {
// Parses one collected line into the chain: the tail record takes it when it has no name yet,
// otherwise a new record is linked behind it. False when the line has no colon.
bool addLine(const char* start, int length, SipHdrLine*& tail) {
    SipHdrLine* target = tail;
    if (target->name) {
        target = sipHdrLineNew();
        if (!target) return false;
    }
    if (!sipHdrLineParseText(start, length, target)) {
        if (target != tail) sipHdrLineFree(target);
        return false;
    }
    if (target != tail) {
        tail->next = target;
        tail = target;
    }
    return true;
}
} // namespace

int sipHdrBlockSplit(const char* block, int* headerLength, SipHdrLine* firstLine) {
    if (!block || !firstLine) return 0;
    if (block[0] == '\n') return -1;
    // A block that opens with CR LF is the empty line itself: a message without headers.
    if (block[0] == '\r' && block[1] == '\n') {
        if (headerLength) *headerLength = 2;
        return 1;
    }
    SipHdrLine* tail = firstLine;
    while (tail->next)
        tail = tail->next;

    const char* lineStart = block;
    for (const char* lf = std::strchr(block, '\n');; lf = std::strchr(lf + 1, '\n')) {
        if (!lf) { // the text ends inside the block
            const char* end = lineStart + std::strlen(lineStart);
            if (end > lineStart) addLine(lineStart, static_cast<int>(end - lineStart), tail);
            return 1;
        }
        if (lf == block || lf[-1] != '\r') return 0;
        char next = lf[1];
        if (next == ' ' || next == '\t') continue; // folded: the line goes on
        // The line is complete without its LF (the parser drops the CR).
        bool named = addLine(lineStart, static_cast<int>(lf - lineStart), tail);
        if (next == '\r' && lf[2] == '\n') {
            if (headerLength) *headerLength = static_cast<int>(lf + 3 - block);
            return 1;
        }
        if (next == '\n') return 0;
        if (!named) return 1;
        lineStart = lf + 1;
    }
}
