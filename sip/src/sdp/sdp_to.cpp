// o= origin: "o=" username SP sess-id SP sess-version SP nettype SP addrtype SP address
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_table.h"
#include "sdp/sdp_token.h"

// Six fields separated by single space tokens. takeSpace returns the next field's code when the
// line ends early, and the structure code for any other token there. A record is written only when
// every field parses and both texts fit.
int sdpToParseView(std::string_view line, SdpTo* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TO_ERR_STRUCT;
    if (!t.takePrefix('o')) return SDP_TO_ERR_PREFIX;
    SdpTo r{};
    // The username runs up to the first space, so a name like "a:b" or "a/b" stays one field.
    std::string username = t.join(true);
    if (username.empty()) return SDP_TO_ERR_USERNAME;
    std::string_view word;
    int rc = t.takeSpace(SDP_TO_ERR_ID, SDP_TO_ERR_STRUCT);
    if (rc) return rc;
    // Peers send ids of any length (NTP times, milliseconds): the low 32 bits are kept.
    if (!t.takeWord(&word) || !sdpDecimalLow32(word, &r.sessionId)) return SDP_TO_ERR_ID;
    if ((rc = t.takeSpace(SDP_TO_ERR_VERSION, SDP_TO_ERR_STRUCT))) return rc;
    // Both ids keep their low 32 bits: "4294967297" is stored as 1.
    if (!t.takeWord(&word) || !sdpDecimalLow32(word, &r.sessionVersion)) return SDP_TO_ERR_VERSION;
    if ((rc = t.takeSpace(SDP_TO_ERR_NETTYPE, SDP_TO_ERR_STRUCT))) return rc;
    // Net and address types must match table entries exactly.
    int index = t.takeWord(&word) ? sdpTableFind(SDP_TABLE_NETTYPE, word) : -1;
    if (index < 0) return SDP_TO_ERR_NETTYPE;
    r.netType = static_cast<uint16_t>(index);
    if ((rc = t.takeSpace(SDP_TO_ERR_ADDRTYPE, SDP_TO_ERR_STRUCT))) return rc;
    index = t.takeWord(&word) ? sdpTableFind(SDP_TABLE_ADDRTYPE, word) : -1;
    if (index < 0) return SDP_TO_ERR_ADDRTYPE;
    r.addrType = static_cast<uint16_t>(index);
    if ((rc = t.takeSpace(SDP_TO_ERR_ADDRESS, SDP_TO_ERR_STRUCT))) return rc;
    // The address runs up to the next space, so that an IPv6 address keeps its colons.
    std::string address = t.join(true);
    // Tokens after the address and its next space are not read, so trailing fields are ignored
    // rather than rejected.
    if (address.empty()) return SDP_TO_ERR_ADDRESS;
    // -1 when either text does not fit its record field.
    if (!sdpCopyField(r.username, username) || !sdpCopyField(r.address, address)) return -1;
    *record = r;
    return 0;
}

// -1 before any output when either type index lacks table text. The ids print as unsigned
// decimals, so an id parsed from "4294967297" prints back as 1.
int sdpToAppend(const SdpTo& r, std::string& out) {
    const char* net = sdpTableText(SDP_TABLE_NETTYPE, r.netType);
    const char* addr = sdpTableText(SDP_TABLE_ADDRTYPE, r.addrType);
    if (!net || !addr) return -1;
    out += "o=";
    sdpAppendField(out, r.username);
    out += ' ' + std::to_string(r.sessionId) + ' ' + std::to_string(r.sessionVersion) + ' ';
    out.append(net).append(" ").append(addr).append(" ");
    sdpAppendField(out, r.address);
    out += "\r\n";
    return 0;
}

int sdpToParse(const char* line, SdpTo* record) {
    return sdpParseExport<SdpTo, sdpToParseView>(line, record);
}
int sdpTo2Str(const SdpTo* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTo, sdpToAppend>(record, buffer, size);
}
