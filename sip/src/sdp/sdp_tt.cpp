// t= active time: "t=" start SP stop
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_token.h"

// Start and stop are one word each, kept as text with no numeric check. Anything after stop is not
// read. *record is written only when both words fit their fields.
int sdpTtParseView(std::string_view line, SdpTt* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TT_ERR_STRUCT;
    if (!t.takePrefix('t')) return SDP_TT_ERR_PREFIX;
    SdpTt r{};
    std::string_view start, stop;
    if (!t.takeWord(&start)) return SDP_TT_ERR_START;
    int rc = t.takeSpace(SDP_TT_ERR_STOP, SDP_TT_ERR_STRUCT);
    if (rc) return rc;
    if (!t.takeWord(&stop)) return SDP_TT_ERR_STOP;
    if (!sdpCopyField(r.start, start) || !sdpCopyField(r.stop, stop)) return -1;
    *record = r;
    return 0;
}

// Always 0: both fields are printed as they stand.
int sdpTtAppend(const SdpTt& r, std::string& out) {
    out += "t=";
    sdpAppendField(out, r.start);
    out += ' ';
    sdpAppendField(out, r.stop);
    out += "\r\n";
    return 0;
}

int sdpTtParse(const char* line, SdpTt* record) {
    return sdpParseExport<SdpTt, sdpTtParseView>(line, record);
}
int sdpTt2Str(const SdpTt* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTt, sdpTtAppend>(record, buffer, size);
}
