// z= time zone adjustments: "z=" time SP offset *(SP time SP offset)
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_token.h"

// Reads time-offset pairs. Each space after a pair must begin a whole new pair, so "z=a b c" fails
// with the value code and a trailing space does too. *record is written only on success.
int sdpTzParseView(std::string_view line, SdpTz* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TZ_ERR_STRUCT;
    if (!t.takePrefix('z')) return SDP_TZ_ERR_PREFIX;
    SdpTz r{};
    do {
        std::string_view time, offset;
        if (!t.takeWord(&time)) return SDP_TZ_ERR_VALUE;
        int rc = t.takeSpace(SDP_TZ_ERR_VALUE, SDP_TZ_ERR_STRUCT);
        if (rc) return rc;
        if (!t.takeWord(&offset)) return SDP_TZ_ERR_VALUE;
        // Checked before indexing, so one pair over the array gives -1.
        if (r.pairCount == SDP_MAX_ZONE_PAIRS) return -1;
        SdpTzPair& pair = r.pairs[r.pairCount];
        if (!sdpCopyField(pair.time, time) || !sdpCopyField(pair.offset, offset)) return -1;
        ++r.pairCount;
    } while (t.take(SDP_TOK_SPACE));
    *record = r;
    return 0;
}

int sdpTzAppend(const SdpTz& r, std::string& out) {
    // A pair count of 0 or past the array gives -1 before output; pairs are joined by single
    // spaces.
    if (r.pairCount < 1 || r.pairCount > SDP_MAX_ZONE_PAIRS) return -1;
    out += "z=";
    for (int i = 0; i < r.pairCount; ++i) {
        if (i) out += ' ';
        sdpAppendField(out, r.pairs[i].time);
        out += ' ';
        sdpAppendField(out, r.pairs[i].offset);
    }
    out += "\r\n";
    return 0;
}

int sdpTzParse(const char* line, SdpTz* record) {
    return sdpParseExport<SdpTz, sdpTzParseView>(line, record);
}
int sdpTz2Str(const SdpTz* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTz, sdpTzAppend>(record, buffer, size);
}
