// a= attribute: "a=" name, then the value when anything follows (kept with its leading ":").
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_token.h"

int sdpTaParseView(std::string_view line, SdpTa* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TA_ERR_STRUCT;
    if (!t.takePrefix('a')) return SDP_TA_ERR_PREFIX;
    SdpTa r{};
    std::string_view name;
    if (!t.takeWord(&name)) return SDP_TA_ERR_NAME;
    if (!sdpCopyField(r.name, name)) return -1;
    if (t.hasMore()) { // the line break counts: "a=sendrecv\r\n" has an empty value
        r.flags |= SDP_TA_VALUE;
        if (!sdpCopyField(r.value, t.join())) return -1;
    }
    *record = r;
    return 0;
}

int sdpTaAppend(const SdpTa& r, std::string& out) {
    out += "a=";
    sdpAppendField(out, r.name);
    if (r.flags & SDP_TA_VALUE) sdpAppendField(out, r.value);
    out += "\r\n";
    return 0;
}

int sdpTaParse(const char* line, SdpTa* record) {
    return sdpParseExport<SdpTa, sdpTaParseView>(line, record);
}
int sdpTa2Str(const SdpTa* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTa, sdpTaAppend>(record, buffer, size);
}
