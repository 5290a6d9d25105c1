/*
 * Prints sessions, time descriptions and media descriptions as SDP text. Each helper appends
 * CRLF-ended lines to a std::string and returns -1 when a record cannot be printed. The 2Str
 * functions pass the helper to sdpPrintExport along with the caller's buffer and size. The lines
 * come out in the order SessionParser accepts them.
 */
#include "adt/dx_array.h"
#include "sdp/sdp_line_codec.h"
#include "sdp/sdp_text.h"

namespace {
template <typename Record>
int appendAll(DxArray* list, int (*append)(const Record&, std::string&), std::string& out) {
    // Stops at the first element that fails, so out may already hold the lines printed before it.
    for (int i = 0; i < dxArrayGetSize(list); ++i)
        if (append(*static_cast<const Record*>(dxArrayGetAt(list, i)), out) != 0) return -1;
    return 0;
}

int tsessAppend(const SdpTsess& t, std::string& out) {
    if (sdpTtAppend(t.time, out) != 0) return -1;
    return appendAll<SdpTr>(t.repeats, sdpTrAppend, out);
}

int msessAppend(const SdpMsess& m, std::string& out) {
    if (sdpTmAppend(m.media, out) != 0) return -1;
    // The media i= line comes directly after m=, matching the media parse order.
    if (m.info) sdpTextLineAppend('i', m.info, out);
    if (appendAll<SdpTc>(m.connections, sdpTcAppend, out) != 0) return -1;
    if (m.bandwidth && sdpTbAppend(*m.bandwidth, out) != 0) return -1;
    if (m.key && sdpTkAppend(*m.key, out) != 0) return -1;
    return appendAll<SdpTa>(m.attributes, sdpTaAppend, out);
}

void appendTexts(char letter, DxArray* list, std::string& out) {
    for (int i = 0; i < dxArrayGetSize(list); ++i)
        sdpTextLineAppend(letter, static_cast<const char*>(dxArrayGetAt(list, i)), out);
}

int sessAppend(const SdpSess& s, std::string& out) {
    out += "v=" + std::to_string(s.version) + "\r\n";
    // A single field is printed only when its presence bit is set and its pointer is non-null.
    auto has = [&s](int bit, const void* field) { return (s.flags & bit) && field; };
    if (has(SDP_SESS_TO, s.origin) && sdpToAppend(*s.origin, out) != 0) return -1;
    if (has(SDP_SESS_TS, s.name)) sdpTextLineAppend('s', s.name, out);
    if (has(SDP_SESS_TI, s.info)) sdpTextLineAppend('i', s.info, out);
    if (has(SDP_SESS_TU, s.uri)) sdpTextLineAppend('u', s.uri, out);
    appendTexts('e', s.emails, out);
    appendTexts('p', s.phones, out);
    if (has(SDP_SESS_TC, s.connection) && sdpTcAppend(*s.connection, out) != 0) return -1;
    if (appendAll<SdpTb>(s.bandwidths, sdpTbAppend, out) != 0) return -1;
    // Each t= line is printed with its r= lines, before z= and k=, matching the session rank
    // order.
    if (appendAll<SdpTsess>(s.times, tsessAppend, out) != 0) return -1;
    if (has(SDP_SESS_TZ, s.zone) && sdpTzAppend(*s.zone, out) != 0) return -1;
    if (has(SDP_SESS_TK, s.key) && sdpTkAppend(*s.key, out) != 0) return -1;
    if (appendAll<SdpTa>(s.attributes, sdpTaAppend, out) != 0) return -1;
    // Media descriptions come last because an m= line switches the parser into media mode for
    // every line after it.
    return appendAll<SdpMsess>(s.media, msessAppend, out);
}
} // namespace

int sdpSess2Str(const SdpSess* session, char* buffer, int* size) {
    return sdpPrintExport<SdpSess, sessAppend>(session, buffer, size);
}

int sdpTsess2Str(const SdpTsess* tsess, char* buffer, int* size) {
    return sdpPrintExport<SdpTsess, tsessAppend>(tsess, buffer, size);
}

int sdpMsess2Str(const SdpMsess* msess, char* buffer, int* size) {
    return sdpPrintExport<SdpMsess, msessAppend>(msess, buffer, size);
}
