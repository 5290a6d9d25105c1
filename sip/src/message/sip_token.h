// A chain of owned texts: the tags of Require-like headers, the products of Server and User-Agent,
// the sub-packages of Event.
#pragma once

struct SipToken {
    char* text; // in the token's own allocation
    SipToken* next;
};

// Frees the token and every token behind it. Null is accepted.
void sipTokenFree(SipToken* token);
// A copy of the whole chain (null for null, or when memory runs out).
SipToken* sipTokenDup(const SipToken* token);
