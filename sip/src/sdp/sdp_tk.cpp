// k= encryption key: "k=prompt", or "k=" method ":" key
#include "sdp/sdp_line.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_table.h"
#include "sdp/sdp_token.h"

// The first word is matched by sdpTableFindPrefix. For the prompt method, nothing after it is
// read, so "k=prompt:x" is accepted. Any other method needs a colon, and the key is every later
// token joined, so "a:b/c" is kept whole. The result is -1 when sdpCopyField refuses the key.
// *record is written only on success.
int sdpTkParseView(std::string_view line, SdpTk* record) {
    SdpTokens t(line);
    if (t.empty()) return SDP_TK_ERR_STRUCT;
    if (!t.takePrefix('k')) return SDP_TK_ERR_PREFIX;
    SdpTk r{};
    std::string_view word;
    int index = t.takeWord(&word) ? sdpTableFindPrefix(SDP_TABLE_KEY_METHOD, word) : -1;
    if (index < 0) return SDP_TK_ERR_METHOD;
    r.method = static_cast<uint16_t>(index);
    if (index != SDP_KEY_PROMPT) {
        if (!t.take(SDP_TOK_COLON)) return SDP_TK_ERR_KEY;
        std::string key = t.join();
        if (key.empty()) return SDP_TK_ERR_KEY;
        if (!sdpCopyField(r.key, key)) return -1;
    }
    *record = r;
    return 0;
}

// Mirrors the parser: prompt prints with no colon and no key. When the method has no table text,
// -1 comes back before anything is appended, so out is left as it was.
int sdpTkAppend(const SdpTk& r, std::string& out) {
    const char* method = sdpTableText(SDP_TABLE_KEY_METHOD, r.method);
    if (!method) return -1;
    out.append("k=").append(method);
    if (r.method != SDP_KEY_PROMPT) {
        out += ':';
        sdpAppendField(out, r.key);
    }
    out += "\r\n";
    return 0;
}

// Adapters from a C string and a caller's buffer to the view parser and the appender, by the
// protocol of sdp_line.h.
int sdpTkParse(const char* line, SdpTk* record) {
    return sdpParseExport<SdpTk, sdpTkParseView>(line, record);
}
int sdpTk2Str(const SdpTk* record, char* buffer, int* size) {
    return sdpPrintExport<SdpTk, sdpTkAppend>(record, buffer, size);
}
