// The structured form of a "sip:" URL: user, password, host, port, and ordered lists of URL
// parameters and URL headers. Setters and add operations copy; getters lend.
#pragma once

#include "adt/dx_array.h"

#include <cstdint>

// Flag bits of SipURL::flags.
enum : uint16_t {
    SIP_URL_USER = 1,   // user present
    SIP_URL_PASSWD = 2, // password present
    SIP_URL_PORT = 4,   // port present
};
// Flag bit of SipURLParam::flags: the parameter has a value.
constexpr uint16_t SIP_URL_PARAM_VALUE = 1;

// Size of the name and value fields of URL parameters and headers, terminator included: a name or
// value of more than SIP_URL_FIELD_MAX - 1 characters does not fit and its URL is refused.
constexpr int SIP_URL_FIELD_MAX = 256;

struct SipURLParam {
    uint16_t flags;
    char name[SIP_URL_FIELD_MAX];
    char value[SIP_URL_FIELD_MAX];
};

struct SipURLHdr {
    char name[SIP_URL_FIELD_MAX];
    char value[SIP_URL_FIELD_MAX];
};

struct SipURL {
    uint16_t flags;
    char* text;      // owned: the last result of sipURLToStr; null until then
    char* user;      // owned; valid when SIP_URL_USER is set
    char* passwd;    // owned; valid when SIP_URL_PASSWD is set
    char* host;      // owned; null when absent
    int port;        // valid when SIP_URL_PORT is set
    DxArray* params; // SipURLParam records, owned
    DxArray* hdrs;   // SipURLHdr records, owned
};

SipURL* sipURLNew();
void sipURLFree(SipURL* url);
// An independent copy without the text cache; null for null.
SipURL* sipURLDup(SipURL* url);
// Parses a "sip:" URL (scheme in any letter case); null for null, a text of 4 characters or fewer
// (once trimmed), another scheme, or a parameter or header name or value longer than 255 characters.
SipURL* sipURLNewFromTxt(const char* text);
// The text form, owned by the URL and replaced by the next call; null when the URL has no host.
char* sipURLToStr(SipURL* url);

// 0, or DX_NULL_ARG (1001) for a null URL or text.
int sipURLSetUser(SipURL* url, const char* user);
int sipURLSetPasswd(SipURL* url, const char* passwd);
char* sipURLGetUser(SipURL* url);
char* sipURLGetPasswd(SipURL* url);
int sipURLDelUser(SipURL* url);
int sipURLDelPasswd(SipURL* url);
int sipURLSetHost(SipURL* url, const char* host);
char* sipURLGetHost(SipURL* url);
int sipURLDelHost(SipURL* url);
int sipURLSetPort(SipURL* url, int port);
// The port when one is set, else 0.
int sipURLGetPort(SipURL* url);
int sipURLDelPort(SipURL* url);

// Inserts a copy of param at position (0 to the count; the count appends): 0; -1 when the insertion
// fails (nothing stored); 1001 for a null URL.
int sipURLAddParamAt(SipURL* url, SipURLParam param, int position);
SipURLParam* sipURLGetParamAt(SipURL* url, int index);
// 0 after freeing the record; 1001 for a null URL or an index without record.
int sipURLDelParamAt(SipURL* url, int index);
int sipURLGetParamSize(SipURL* url);

// Inserts a copy of header at position: 0; 1001 for a null URL or a failed insertion.
int sipURLAddHdrAt(SipURL* url, SipURLHdr header, int position);
SipURLHdr* sipURLGetHdrAt(SipURL* url, int index);
int sipURLDelHdrAt(SipURL* url, int index);
int sipURLGetHdrSize(SipURL* url);
