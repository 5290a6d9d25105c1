/*
 * Rebuilds a date whose value was split at its comma into separate pieces. It joins three
 * characters of the first piece, a comma and the last piece, then parses the result as one date.
 */
#include "message/sip_date_join.h"

#include "message/sip_text_view.h"

#include <cstring>
#include <string_view>

int sipDateJoinAndParse(const SipHdrLine* line, SipDate* date) {
    // Cleared before the null check, so date must not be null.
    std::memset(date, 0, sizeof *date);
    if (!line || !line->first) return 0;
    std::string_view first = sipText::trim(line->first->text), last = line->last->text;
    first = first.substr(0, 3);
    if (first.size() + 1 + last.size() >= static_cast<size_t>(SIP_DATE_JOIN_MAX)) return 0;
    char joined[SIP_DATE_JOIN_MAX];
    std::memcpy(joined, first.data(), first.size());
    joined[first.size()] = ',';
    std::memcpy(joined + first.size() + 1, last.data(), last.size());
    joined[first.size() + 1 + last.size()] = '\0';
    return sipDateParse(joined, date);
}
