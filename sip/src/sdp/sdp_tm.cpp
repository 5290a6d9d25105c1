// m= media: "m=" media SP port ["/" count] SP transport *(SP format); the port may be "$".
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_table.h"
#include "sdp/sdp_token.h"

// Media and transport must match table entries exactly. Each number must be decimal and at most
// 65535, so "70000" fails with the port code. A record is written only when the whole line parses.
// For example "m=audio 49170/2 RTP/AVP 0 8", with both names in the tables, gives port 49170 with
// the count flag, count 2 and formats {0, 8}.
int sdpTmParseView(std::string_view line, SdpTm* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TM_ERR_STRUCT;
    if (!t.takePrefix('m')) return SDP_TM_ERR_PREFIX;
    SdpTm r{};
    std::string_view word;
    int index = t.takeWord(&word) ? sdpTableFind(SDP_TABLE_MEDIA, word) : -1;
    if (index < 0) return SDP_TM_ERR_MEDIA;
    r.media = static_cast<uint16_t>(index);
    int rc = t.takeSpace(SDP_TM_ERR_PORT, SDP_TM_ERR_STRUCT);
    if (rc) return rc;
    uint64_t value = 0;
    if (!t.takeWord(&word)) return SDP_TM_ERR_PORT;
    // Only the first character is checked, so any word starting with '$' sets the flag and leaves
    // port at 0.
    if (word[0] == '$')
        r.flags |= SDP_TM_PORT_DOLLAR;
    else if (sdpDecimal(word, UINT16_MAX, &value))
        r.port = static_cast<uint16_t>(value);
    else
        return SDP_TM_ERR_PORT;
    // A slash must be followed by a decimal word, and the flag marks the count as present, so "/0"
    // is kept as a count of 0.
    if (t.take(SDP_TOK_SLASH)) {
        if (!t.takeWord(&word) || !sdpDecimal(word, UINT16_MAX, &value)) return SDP_TM_ERR_PORT_COUNT;
        r.portCount = static_cast<uint16_t>(value);
        r.flags |= SDP_TM_PORT_COUNT;
    }
    if ((rc = t.takeSpace(SDP_TM_ERR_TRANSPORT, SDP_TM_ERR_STRUCT))) return rc;
    // The transport is joined up to the next space, which lets a name containing '/' span several
    // tokens.
    index = sdpTableFind(SDP_TABLE_TRANSPORT, t.join(true));
    if (index < 0) return SDP_TM_ERR_TRANSPORT;
    r.transport = static_cast<uint16_t>(index);
    // Formats past the record's array are not read.
    while (r.formatCount < SDP_MAX_FORMATS && t.take(SDP_TOK_SPACE)) {
        if (!t.takeWord(&word) || !sdpDecimal(word, UINT16_MAX, &value)) return SDP_TM_ERR_FORMAT;
        r.formats[r.formatCount++] = static_cast<uint16_t>(value);
    }
    *record = r;
    return 0;
}

// Returns -1 for a media or transport index without table text, or a format count past the array,
// all checked before anything is appended. With the dollar flag set, the port prints as "$"
// whatever port holds.
int sdpTmAppend(const SdpTm& r, std::string& out) {
    const char* media = sdpTableText(SDP_TABLE_MEDIA, r.media);
    const char* transport = sdpTableText(SDP_TABLE_TRANSPORT, r.transport);
    if (!media || !transport || r.formatCount > SDP_MAX_FORMATS) return -1;
    out.append("m=").append(media).append(" ");
    out += (r.flags & SDP_TM_PORT_DOLLAR) ? std::string("$") : std::to_string(r.port);
    if (r.flags & SDP_TM_PORT_COUNT) out += '/' + std::to_string(r.portCount);
    out.append(" ").append(transport);
    for (int i = 0; i < r.formatCount; ++i)
        out += ' ' + std::to_string(r.formats[i]);
    out += "\r\n";
    return 0;
}

int sdpTmParse(const char* line, SdpTm* record) {
    return sdpParseExport<SdpTm, sdpTmParseView>(line, record);
}
int sdpTm2Str(const SdpTm* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTm, sdpTmAppend>(record, buffer, size);
}
