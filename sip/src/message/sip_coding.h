// Content-Encoding, Accept-Encoding and Accept-Language: a list of tokens (content codings or
// language tags), each with an optional q value.
#pragma once

struct SipCoding {
    char* token; // owned
    char* q;     // owned value of the item's parameter, or null
    SipCoding* next;
};

struct SipCodingList {
    int count;
    SipCoding* first;
};
