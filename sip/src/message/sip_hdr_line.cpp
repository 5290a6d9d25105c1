#include "message/sip_hdr_line.h"

#include "adt/c_str.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Appends c to out, a blank as one space unless the previous character was a blank too.
void putReduced(std::string& out, char c, bool& lastBlank) {
    if (isBlank(c)) {
        if (!lastBlank) out += ' ';
        lastBlank = true;
    } else {
        out += c;
        lastBlank = false;
    }
}

void appendValue(SipHdrLine* line, const std::string& text) {
    auto* value = static_cast<SipHdrValue*>(std::malloc(sizeof(SipHdrValue)));
    value->text = cStrDup(text.c_str());
    value->next = nullptr;
    if (line->last)
        line->last->next = value;
    else
        line->first = value;
    line->last = value;
    ++line->valueCount;
}

void clearValues(SipHdrLine* line) {
    for (SipHdrValue* v = line->first; v;) {
        SipHdrValue* next = v->next;
        std::free(v->text);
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
    size_t end = length > 0 ? strnlen(text, static_cast<size_t>(length)) : 0;
    if (end > 0 && text[end - 1] == '\r') --end;

    const char* colon = static_cast<const char*>(std::memchr(text, ':', end));
    if (!colon) return 0;
    std::string work;
    bool lastBlank = false;
    for (const char* p = text; p < colon; ++p)
        putReduced(work, *p, lastBlank);
    std::free(line->name);
    clearValues(line);
    line->name = cStrDup(work.c_str());

    work.clear();
    lastBlank = false;
    for (const char *p = colon + 1, *stop = text + end;; ++p) {
        if (p == stop || *p == ',') {
            appendValue(line, work);
            work.clear();
            lastBlank = false;
            if (p == stop) break;
        } else if (*p == '"') {
            const char* close = static_cast<const char*>(std::memchr(p + 1, '"', stop - p - 1));
            const char* last = close ? close : stop - 1;
            work.append(p, last + 1);
            lastBlank = false;
            p = last;
        } else {
            putReduced(work, *p, lastBlank);
        }
    }
    return 1;
}

int sipHdrLineParse(char* text, int length, SipHdrLine* line) {
    if (!text || !line) return 0;
    if (length < 0) length = 0;
    if (length > 0 && text[length - 1] == '\r') --length;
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
