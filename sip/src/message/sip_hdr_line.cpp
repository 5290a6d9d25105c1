/*
 * Keeps header line records: a record is filled from the text of one line, with its old name and
 * value elements replaced, left empty when filling fails, printed back as raw text, or freed
 * together with the lines chained behind it.
 */
#include "message/sip_hdr_line.h"

#include "message/sip_hdr_scan.h"

#include <cstdlib>
#include <cstring>

namespace {
// Frees the value chain and resets the count and both ends, so a reused record keeps no elements
// from its last line.
void clearValues(SipHdrLine* line) {
    for (SipHdrValue* v = line->first; v;) {
        SipHdrValue* next = v->next;
        std::free(v);
        v = next;
    }
    line->first = line->last = nullptr;
    line->valueCount = 0;
}
} // namespace

SipHdrLine* sipHdrLineNew() {
    return static_cast<SipHdrLine*>(std::calloc(1, sizeof(SipHdrLine)));
}

void sipHdrLineFree(SipHdrLine* line) {
    while (line) {
        SipHdrLine* next = line->next;
        clearValues(line);
        std::free(line->name);
        std::free(line);
        line = next;
    }
}

int sipHdrLineParseText(const char* text, int length, SipHdrLine* line) {
    if (!text || !line) return 0;
    // A NUL before length ends the line early; a length of zero or less gives an empty text, which
    // has no colon and so returns 0.
    size_t end = length > 0 ? strnlen(text, static_cast<size_t>(length)) : 0;
    if (end > 0 && text[end - 1] == '\r') --end;
    if (!std::memchr(text, ':', end)) return 0;
    std::free(line->name);
    line->name = nullptr;
    clearValues(line);
    // Each value element holds its text in its own allocation; the name is freed on its own.
    if (!sipHdrLineFill(text, end, line, [](size_t n) { return std::malloc(n); })) {
        std::free(line->name);
        line->name = nullptr;
        clearValues(line);
        return 0;
    }
    return 1;
}

int sipHdrLineParse(char* text, int length, SipHdrLine* line) {
    if (!text || !line) return 0;
    if (length < 0) length = 0;
    if (length > 0 && text[length - 1] == '\r') --length;
    // text must have room at text[length]; when a CR was dropped, the terminator overwrites it.
    text[length] = '\0';
    return sipHdrLineParseText(text, length, line);
}

void sipHdrLineToTxt(const SipHdrLine* line, DxStr* out) {
    if (!line || !out) return;
    dxStrCat(out, line->name ? line->name : "");
    dxStrCat(out, ":");
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        if (v != line->first) dxStrCat(out, ",");
        dxStrCat(out, v->text);
    }
    dxStrCat(out, "\r\n");
}
