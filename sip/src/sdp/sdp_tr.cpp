// r= repeat times: "r=" interval SP duration 1*(SP offset)
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_token.h"

// Interval, duration and offsets are each one word, kept as text with no numeric check, so "7d" is
// stored as written. Each space must be followed by a word, so a trailing space gives the offset
// code. A record is written only on success.
int sdpTrParseView(std::string_view line, SdpTr* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TR_ERR_STRUCT;
    if (!t.takePrefix('r')) return SDP_TR_ERR_PREFIX;
    SdpTr r{};
    std::string_view word;
    if (!t.takeWord(&word)) return SDP_TR_ERR_INTERVAL;
    if (!sdpCopyField(r.interval, word)) return -1;
    int rc = t.takeSpace(SDP_TR_ERR_DURATION, SDP_TR_ERR_STRUCT);
    if (rc) return rc;
    if (!t.takeWord(&word)) return SDP_TR_ERR_DURATION;
    if (!sdpCopyField(r.duration, word)) return -1;
    while (t.take(SDP_TOK_SPACE)) {
        if (!t.takeWord(&word)) return SDP_TR_ERR_OFFSET;
        // The count is checked before the copy, so the index never passes the array; one offset
        // too many gives -1.
        if (r.offsetCount == SDP_MAX_OFFSETS || !sdpCopyField(r.offsets[r.offsetCount], word)) return -1;
        ++r.offsetCount;
    }
    // The printer needs an offset; so does the line's grammar.
    if (r.offsetCount == 0) return SDP_TR_ERR_OFFSET;
    *record = r;
    return 0;
}

// An offset count outside 1 to SDP_MAX_OFFSETS gives -1 before anything is appended.
int sdpTrAppend(const SdpTr& r, std::string& out) {
    if (r.offsetCount < 1 || r.offsetCount > SDP_MAX_OFFSETS) return -1;
    out += "r=";
    sdpAppendField(out, r.interval);
    out += ' ';
    sdpAppendField(out, r.duration);
    for (int i = 0; i < r.offsetCount; ++i) {
        out += ' ';
        sdpAppendField(out, r.offsets[i]);
    }
    out += "\r\n";
    return 0;
}

int sdpTrParse(const char* line, SdpTr* record) {
    return sdpParseExport<SdpTr, sdpTrParseView>(line, record);
}
int sdpTr2Str(const SdpTr* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTr, sdpTrAppend>(record, buffer, size);
}
