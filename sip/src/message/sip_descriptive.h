// Descriptive headers: the product lists of Server and User-Agent, and Warning.
#pragma once

#include "message/sip_token.h"

struct SipProductList {
    int count;
    SipToken* tokens; // a comment token keeps its parentheses
};

struct SipWarning {
    char* code;  // owned
    char* agent; // owned
    char* text;  // owned, with its quotes
    SipWarning* next;
};

struct SipWarningList {
    int count;
    SipWarning* first;
    SipWarning* last;
};
