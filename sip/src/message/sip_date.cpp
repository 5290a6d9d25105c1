/*
 * Parses and prints the fixed-form SIP date, storing weekday and month as indexes into two name
 * tables that both directions share. Parsing walks the text by position: from the comma, to the
 * space after the day, to the three-letter month. Printing writes the same layout back through the
 * header writer.
 */
#include "message/sip_date.h"

#include "message/sip_text_view.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Matches the word against the table in any letter case; -1 when the word is not in it.
template <size_t N>
int indexOf(const char* const (&names)[N], sipText::View word) {
    for (size_t i = 0; i < N; ++i) {
        if (sipText::equalsNoCase(word, names[i])) return static_cast<int>(i);
    }
    return -1;
}

// Copies at most N - 1 characters of v into field, terminated.
template <size_t N>
void copyCut(char (&field)[N], sipText::View v) {
    size_t n = v.size() < N - 1 ? v.size() : N - 1;
    if (n > 0) std::memcpy(field, v.data(), n);
    field[n] = '\0';
}

// The word of v that starts at from and ends at the next space (or the end).
sipText::View wordAt(sipText::View v, size_t from) {
    if (from >= v.size()) return {};
    // With no later space, find gives npos and substr keeps the rest of v.
    return v.substr(from, v.find(' ', from) - from);
}
} // namespace

int sipDateParse(const char* text, SipDate* date) {
    if (!date) return 0;
    std::memset(date, 0, sizeof *date);
    if (!text) return 0;
    sipText::View v = sipText::trim(text);
    size_t comma = v.find(',');
    if (comma == sipText::npos) return 0;
    int weekday = indexOf(kWeekdays, v.substr(0, comma));
    if (weekday < 0) return 0;
    date->weekday = weekday;

    sipText::View rest = sipText::trim(v.substr(comma + 1));
    // The day is exactly the first two characters after the comma.
    copyCut(date->day, rest.substr(0, 2));
    size_t space = rest.find(' ');
    if (space == sipText::npos) return 0;
    int month = indexOf(kMonths, wordAt(rest, space + 1));
    if (month < 0) return 0;
    date->month = month;

    // The month has three letters: the year starts five characters after the space before it.
    sipText::View year = wordAt(rest, space + 5);
    copyCut(date->year, year);
    // Example: in "13 Nov 2010 12:00:00 GMT" the space is at 2, the year at 7, the time at 12 and
    // the zone at 21, which reads "GMT".
    size_t timeStart = space + 5 + year.size() + 1;
    sipText::View time = wordAt(rest, timeStart);
    copyCut(date->time, time);
    size_t zoneStart = timeStart + time.size() + 1;
    // Missing words push these starts past the end; this check keeps substr from being called out
    // of range and clears the half-read year and time.
    if (timeStart > rest.size() || zoneStart > rest.size()) {
        date->year[0] = date->time[0] = '\0';
        return 0;
    }
    return rest.substr(zoneStart) == "GMT" ? 1 : 0;
}

SipDate* sipDateDup(const SipDate* date) {
    if (!date) return nullptr;
    auto* copy = static_cast<SipDate*>(std::malloc(sizeof(SipDate)));
    if (copy) *copy = *date;
    return copy;
}

void sipDatePut(SipHdrWriter& out, const SipDate* date) {
    if (!date) return;
    // Indexes outside the tables print empty names instead of reading past them.
    bool known = date->weekday >= 0 && date->weekday < 7 && date->month >= 0 && date->month < 12;
    out.put(known ? kWeekdays[date->weekday] : "").put(", ");
    out.put(date->day, strnlen(date->day, sizeof date->day)).put(' ');
    out.put(known ? kMonths[date->month] : "").put(' ');
    out.put(date->year, strnlen(date->year, sizeof date->year)).put(' ');
    out.put(date->time, strnlen(date->time, sizeof date->time)).put(" GMT");
}
