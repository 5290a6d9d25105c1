// Expires: a number of seconds, or a SIP date that the comma after its weekday cut into two elements.
#include "message/sip_date_join.h"
#include "message/sip_decimal.h"
#include "message/sip_expires.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"

#include <cstdlib>

namespace {
using sipText::View;

// Also true for an empty view, so an empty first element reads as 0 seconds.
bool onlyZeros(View v) {
    return v.find_first_not_of('0') == sipText::npos;
}

// There are three cases. A first element of only zeros ("0", "000") means 0 seconds. More than one
// element is read as a date that the comma after its weekday split in two. Otherwise the first
// element must convert to a positive number, so "abc" fails.
int parse(const SipHdrLine* line, int, void** value) {
    if (!line->first) return 0;
    // seconds -1 marks the date form; print tests it to choose between writing the date and
    // writing the number.
    SipExpires result = {-1, nullptr};
    View first = sipText::trim(line->first->text);
    if (onlyZeros(first)) {
        result.seconds = 0;
    } else if (line->valueCount > 1) {
        SipDate date;
        if (!sipDateJoinAndParse(line, &date)) return 0;
        result.date = sipDateDup(&date);
        if (!result.date) return 0;
    } else {
        result.seconds = sipDecimalToInt(first);
        if (result.seconds <= 0) return 0; // no digits, or a negative number that would read as a date
    }
    auto* expires = static_cast<SipExpires*>(std::malloc(sizeof(SipExpires)));
    if (!expires) {
        // The date copy belongs to this call until it is stored, so it is freed when the record
        // cannot be allocated.
        std::free(result.date);
        return 0;
    }
    *expires = result;
    *value = expires;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    const auto* expires = static_cast<const SipExpires*>(value);
    SipHdrWriter out(buffer, size);
    out.begin("Expires");
    if (expires->seconds == -1)
        sipDatePut(out, expires->date);
    else
        out.putInt(expires->seconds);
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipExpires*>(value);
    auto* copy = static_cast<SipExpires*>(std::malloc(sizeof(SipExpires)));
    if (!copy) return nullptr;
    copy->seconds = from->seconds;
    copy->date = sipDateDup(from->date);
    // Only a failed copy of a date the source actually has counts as failure.
    if (from->date && !copy->date) {
        std::free(copy);
        return nullptr;
    }
    return copy;
}

void release(void* value) {
    if (!value) return;
    std::free(static_cast<SipExpires*>(value)->date);
    std::free(value);
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsExpires = {parse, print, dup, release, chain};
