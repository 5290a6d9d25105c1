// Encryption and Response-Key: a scheme and parameters.
#pragma once

#include "message/sip_param.h"

struct SipKeyHdr {
    char* scheme; // owned
    int paramCount;
    SipParam* params;
};
