// Retry-After: seconds or a date, an optional comment and an optional duration parameter.
#include "message/sip_decimal.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"
#include "message/sip_timing.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using sipText::View;

void freeRetry(SipRetryAfter* r) {
    if (!r) return;
    std::free(r->date);
    std::free(r->comment);
    std::free(r);
}

// All value elements are rejoined with ",", since a date holds a comma. The comma then decides the
// form: with one the text is a date, without one it is a number of seconds.
int parse(const SipHdrLine* line, int, void** value) {
    std::string joined;
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        if (v != line->first) joined += ',';
        joined += v->text;
    }
    View text = sipText::trim(joined);
    auto* r = static_cast<SipRetryAfter*>(std::calloc(1, sizeof(SipRetryAfter)));
    if (!r) return 0;
    // -1 marks an absent seconds or duration value; print tests seconds for it to choose the date
    // form.
    r->seconds = -1;
    r->duration = -1;
    bool ok = true;
    // Only the first ";" is looked at: the duration is the number after the first "=" of the rest,
    // whatever the parameter's name.
    if (size_t semi = text.find(';'); semi != sipText::npos) {
        View param = sipText::trim(text.substr(semi + 1));
        if (size_t eq = param.find('='); eq != sipText::npos)
            r->duration = sipDecimalToInt(param.substr(eq + 1));
        text = text.substr(0, semi);
    }
    // The comment lies between the first "(" and the next ")"; without a ")" no comment is kept,
    // but the text is still cut at "(".
    if (size_t open = text.find('('); open != sipText::npos) {
        size_t close = text.find(')', open + 1);
        if (close != sipText::npos) ok = (r->comment = sipText::dup(text.substr(open + 1, close - open - 1)));
        text = text.substr(0, open);
    }
    text = sipText::trim(text);
    if (ok && text.find(',') != sipText::npos) {
        SipDate date;
        ok = sipDateParse(std::string(text).c_str(), &date) == 1 && (r->date = sipDateDup(&date));
    } else if (ok) {
        r->seconds = sipDecimalToInt(text);
        ok = r->seconds >= 0; // a negative number would print as a date
    }
    if (!ok) {
        freeRetry(r);
        return 0;
    }
    *value = r;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    const auto* r = static_cast<const SipRetryAfter*>(value);
    SipHdrWriter out(buffer, size);
    out.begin("Retry-After");
    if (r->seconds < 0)
        sipDatePut(out, r->date);
    else
        out.putInt(r->seconds);
    // The comment follows the value with no space. Example: "120 (busy);duration=3600" parses to
    // seconds 120, comment "busy" and duration 3600, and prints its value as
    // "120(busy);duration=3600".
    if (r->comment) out.put('(').put(r->comment).put(')');
    if (r->duration >= 0) out.put(";duration=").putInt(r->duration);
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipRetryAfter*>(value);
    auto* r = static_cast<SipRetryAfter*>(std::calloc(1, sizeof(SipRetryAfter)));
    if (!r) return nullptr;
    r->seconds = from->seconds;
    r->duration = from->duration;
    r->date = sipDateDup(from->date);
    r->comment = from->comment ? strdup(from->comment) : nullptr;
    // Only a part the source had can fail; a failed copy frees what was built.
    if ((from->date && !r->date) || (from->comment && !r->comment)) {
        freeRetry(r);
        return nullptr;
    }
    return r;
}

void release(void* value) {
    freeRetry(static_cast<SipRetryAfter*>(value));
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsRetryAfter = {parse, print, dup, release, chain};
