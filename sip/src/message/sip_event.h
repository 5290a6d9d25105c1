// Event: a package, its sub-packages and parameters; several Event headers chain.
#pragma once

#include "message/sip_param.h"
#include "message/sip_token.h"

struct SipEvent {
    char* package;         // owned
    SipToken* subPackages; // the "."-separated parts after the package
    int paramCount;
    SipParam* params;
    SipEvent* next;
};
