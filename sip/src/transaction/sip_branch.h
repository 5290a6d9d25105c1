// Branches and Call-IDs. Both come from the strong random source, so two requests alike in every
// header still get different values, and both are safe to call from several threads: each thread has
// its own result buffer, overwritten by that thread's next call.
#pragma once

#include "message/sip_req.h"

// The magic cookie every branch starts with.
constexpr const char* SIP_BRANCH_COOKIE = "z9hG4bK";
constexpr int SIP_BRANCH_LEN = 39; // the cookie and 32 hexadecimal digits

// A new branch for the request about to be sent: "z9hG4bK" and the 32 lower-case hexadecimal digits
// of an MD5 digest over its Call-ID, its Request-URI and 16 random bytes. req may be null.
const char* sipTxBranchGen(SipReq* req);
// A new Call-ID "tttttttt-aaaa-aaaa-rrrr-rrrrrrrrrrrr@host": the time in seconds (its last 8
// digits), each octet v of ip as (v mod 239) + 17 in upper-case hexadecimal, and eight random values
// r as (r mod 239) + 17. The empty text when host or ip is null.
const char* sipCallIDGen(const char* host, const char* ip);
