// Date values of the Expires and Date headers arrive cut at the comma after the weekday: the first
// three characters of the first element (trimmed), a comma and the last element are joined again (in a
// working buffer of SIP_DATE_JOIN_MAX characters) and parsed as a SIP date.
#pragma once

#include "message/sip_date.h"
#include "message/sip_hdr_line.h"

// Longest joined text, terminator included; a longer one is refused.
constexpr int SIP_DATE_JOIN_MAX = 32;

// 1 when the joined text parses as a date (date filled), 0 otherwise (date holds what was found,
// cleared when the joined text is too long).
int sipDateJoinAndParse(const SipHdrLine* line, SipDate* date);
