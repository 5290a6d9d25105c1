// The SIP date (RFC 1123 form, always GMT) of the Contact expiry and the Expires, Date and
// Retry-After headers.
#pragma once

#include "message/sip_hdr_writer.h"

struct SipDate {
    char year[5];
    int month;   // 0 to 11, "Jan" to "Dec"
    int weekday; // 0 to 6, "Mon" to "Sun"
    char day[3];
    char time[9]; // hours, minutes and seconds separated by colons
};

// Parses "Wkd, DD Mon YYYY HH:MM:SS GMT" into date (cleared first): 1 when the text has that form,
// 0 when it does not (the fields found before the fault stay filled). Weekday and month names match in
// any letter case; the month must be a word of exactly three letters.
int sipDateParse(const char* text, SipDate* date);
// A new copy, or null for null.
SipDate* sipDateDup(const SipDate* date);
// Writes "Wkd, DD Mon YYYY HH:MM:SS GMT".
void sipDatePut(SipHdrWriter& out, const SipDate* date);
