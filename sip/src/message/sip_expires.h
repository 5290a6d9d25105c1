// Expires: seconds, or a date.
#pragma once

#include "message/sip_date.h"

struct SipExpires {
    int seconds;   // -1 when the value is a date
    SipDate* date; // owned; null unless the value is a date
};
