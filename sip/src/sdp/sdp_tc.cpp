// c= connection: "c=" nettype SP addrtype SP address ["/" ttl ["/" count]]
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_table.h"
#include "sdp/sdp_token.h"

#include <climits>

int sdpTcParseView(std::string_view line, SdpTc* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TC_ERR_STRUCT;
    if (!t.takePrefix('c')) return SDP_TC_ERR_PREFIX;
    SdpTc r{};
    std::string_view word;
    // Net and address types must match a table text exactly, including case, so "in" is rejected.
    int index = t.takeWord(&word) ? sdpTableFind(SDP_TABLE_NETTYPE, word) : -1;
    if (index < 0) return SDP_TC_ERR_NETTYPE;
    r.netType = static_cast<uint16_t>(index);
    int rc = t.takeSpace(SDP_TC_ERR_ADDRTYPE, SDP_TC_ERR_STRUCT);
    // A nonzero code from takeSpace is returned unchanged.
    if (rc) return rc;
    index = t.takeWord(&word) ? sdpTableFind(SDP_TABLE_ADDRTYPE, word) : -1;
    if (index < 0) return SDP_TC_ERR_ADDRTYPE;
    r.addrType = static_cast<uint16_t>(index);
    if ((rc = t.takeSpace(SDP_TC_ERR_ADDRESS, SDP_TC_ERR_STRUCT))) return rc;
    // The address runs up to a space or "/", so that an IPv6 address keeps its colons.
    std::string address = t.join(true, true);
    if (address.empty()) return SDP_TC_ERR_ADDRESS;
    if (!sdpCopyField(r.address, address)) return -1;
    uint64_t value = 0;
    // A count is read only after a ttl, so "/ttl/count" sets both flags and "/ttl" sets only
    // SDP_TC_TTL.
    if (t.take(SDP_TOK_SLASH)) {
        if (!t.takeWord(&word) || !sdpDecimal(word, INT_MAX, &value)) return SDP_TC_ERR_TTL;
        r.ttl = static_cast<int>(value);
        r.flags |= SDP_TC_TTL;
        if (t.take(SDP_TOK_SLASH)) {
            if (!t.takeWord(&word) || !sdpDecimal(word, INT_MAX, &value)) return SDP_TC_ERR_COUNT;
            r.count = static_cast<int>(value);
            r.flags |= SDP_TC_COUNT;
        }
    }
    *record = r;
    return 0;
}

int sdpTcAppend(const SdpTc& r, std::string& out) {
    const char* net = sdpTableText(SDP_TABLE_NETTYPE, r.netType);
    const char* addr = sdpTableText(SDP_TABLE_ADDRTYPE, r.addrType);
    // An unknown net or address type returns -1 before out is touched.
    if (!net || !addr) return -1;
    out.append("c=").append(net).append(" ").append(addr).append(" ");
    sdpAppendField(out, r.address);
    // Printing follows the flags, not the values: a ttl of 0 is still written when SDP_TC_TTL is
    // set.
    if (r.flags & SDP_TC_TTL) out += '/' + std::to_string(r.ttl);
    if (r.flags & SDP_TC_COUNT) out += '/' + std::to_string(r.count);
    out += "\r\n";
    return 0;
}

int sdpTcParse(const char* line, SdpTc* record) {
    return sdpParseExport<SdpTc, sdpTcParseView>(line, record);
}
int sdpTc2Str(const SdpTc* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTc, sdpTcAppend>(record, buffer, size);
}
