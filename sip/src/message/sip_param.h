// Generic header parameters ("name" or "name=value"), chained in the order they were written. The
// header records of every family that carries parameters hold such a chain.
#pragma once

// A parameter's name and value live in the parameter's own allocation (make parameters with
// sipParamNew or sipParamNewFromText; a copy of a changed text takes a new parameter).
struct SipParam {
    char* name;
    char* value; // null when the parameter had no "="
    SipParam* next;
};

// A new parameter holding copies of name and value (value may be null); null when name is null.
SipParam* sipParamNew(const char* name, const char* value);
// A parameter from text: split at its first "=", both sides trimmed. Null for an empty (or blank) text.
SipParam* sipParamNewFromText(const char* text);
// Frees the parameter and every parameter chained behind it. Null is accepted.
void sipParamFree(SipParam* param);
// A copy of the whole chain, or null for null.
SipParam* sipParamDup(const SipParam* param);
// The first parameter of the chain with this name (any letter case), or null.
const SipParam* sipParamFind(const SipParam* param, const char* name);
// The number of parameters of the chain.
int sipParamCount(const SipParam* param);
