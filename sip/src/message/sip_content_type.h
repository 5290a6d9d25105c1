// Content-Type: media type, subtype and parameters.
#pragma once

#include "message/sip_param.h"

struct SipContentType {
    char* type;    // owned
    char* subtype; // owned
    int paramCount;
    SipParam* params;
};
