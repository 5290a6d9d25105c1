// b= bandwidth: "b=" modifier ":" bandwidth, the modifier "CT", "AS" or "X-" with an extension name.
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_table.h"
#include "sdp/sdp_token.h"

#include <climits>

// The modifier is matched by prefix, so "b=X-YZ:128" gives the X- modifier with extName "YZ" and
// bandwidth 128. The value must be a decimal no larger than INT_MAX.
int sdpTbParseView(std::string_view line, SdpTb* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TB_ERR_STRUCT;
    if (!t.takePrefix('b')) return SDP_TB_ERR_PREFIX;
    SdpTb r{};
    std::string_view word;
    if (!t.takeWord(&word)) return SDP_TB_ERR_STRUCT;
    int index = sdpTableFindPrefix(SDP_TABLE_BW_MODIFIER, word);
    if (index < 0) return SDP_TB_ERR_MODIFIER;
    r.modifier = static_cast<uint16_t>(index);
    if (index == SDP_BW_X && !sdpCopyField(r.extName, word.substr(2))) return -1;
    if (!t.take(SDP_TOK_COLON)) return SDP_TB_ERR_MODIFIER;
    uint64_t value = 0;
    if (!t.takeWord(&word) || !sdpDecimal(word, INT_MAX, &value)) return SDP_TB_ERR_VALUE;
    r.bandwidth = static_cast<int>(value);
    *record = r;
    return 0;
}

// True only for a complete "b=" modifier ":" number line whose modifier matches no table prefix.
// "b=TIAS:64000" is one example; lines like this are skipped rather than treated as errors.
bool sdpTbIsForeign(std::string_view line) {
    SdpTokens t(line);
    std::string_view modifier, value;
    uint32_t number = 0;
    return t.takePrefix('b') && t.takeWord(&modifier) && t.take(SDP_TOK_COLON) && t.takeWord(&value) &&
           t.atEnd() && sdpDecimalLow32(value, &number) &&
           sdpTableFindPrefix(SDP_TABLE_BW_MODIFIER, modifier) < 0;
}

int sdpTbAppend(const SdpTb& r, std::string& out) {
    // A modifier index past the table returns -1 before anything has been appended.
    const char* modifier = sdpTableText(SDP_TABLE_BW_MODIFIER, r.modifier);
    if (!modifier) return -1;
    out.append("b=").append(modifier);
    if (r.modifier == SDP_BW_X) sdpAppendField(out, r.extName);
    out += ':' + std::to_string(r.bandwidth) + "\r\n";
    return 0;
}

int sdpTbParse(const char* line, SdpTb* record) {
    return sdpParseExport<SdpTb, sdpTbParseView>(line, record);
}
int sdpTb2Str(const SdpTb* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTb, sdpTbAppend>(record, buffer, size);
}
