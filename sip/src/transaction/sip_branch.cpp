/*
 * Makes the two identifiers stamped on requests. A branch is the cookie followed by an MD5 digest
 * of the request's Call-ID, its Request-URI and 16 random bytes. A Call-ID is built from the
 * clock, the IP's dotted parts and random values. Each result sits in a thread_local buffer
 * returned by pointer and stays valid until the same thread calls again.
 */
#include "transaction/sip_branch.h"

#include "cx/cx_md5.h"
#include "cx/cx_random.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Every value written as (v mod 239) + 17: two hexadecimal digits, 11 to FF.
std::string spread(unsigned long v) {
    char hex[8];
    // v % 239 lies in 0..238, so the sum is 17..255 and always two hex digits: 192 gives 209,
    // "D1"; 255 gives 33, "21"; 0 gives "11".
    std::snprintf(hex, sizeof hex, "%lX", v % 239 + 17);
    return hex;
}

} // namespace

const char* sipTxBranchGen(SipReq* req) {
    // 64 bytes hold the 7-character cookie, the 32 digest digits and the terminator.
    thread_local char branch[64];
    std::string input;
    if (req) {
        if (const auto* callId = static_cast<const char*>(sipReqGetHdr(req, SIP_HDR_CALL_ID)))
            input += callId;
        if (const SipReqLine* line = sipReqGetReqLine(req); line && line->requestURI)
            input += line->requestURI;
    }
    unsigned char random[16] = {};
    // The random bytes make branches differ even for a null req or repeated header values.
    cxRandomBytes(random, sizeof random);
    input.append(reinterpret_cast<const char*>(random), sizeof random);
    std::snprintf(branch, sizeof branch, "%s%s", SIP_BRANCH_COOKIE, cxMd5Hex(input).c_str());
    return branch;
}

const char* sipCallIDGen(const char* host, const char* ip) {
    thread_local std::string callId;
    callId.clear();
    if (!host || !ip) return callId.c_str();

    std::string seconds = std::to_string(static_cast<long long>(std::time(nullptr)));
    // Keeps only the last 8 digits: a 10-digit count loses its first two.
    if (seconds.size() > 8) seconds.erase(0, seconds.size() - 8);

    std::string address;
    int octet = 0;
    // Each part is read by strtoul up to its first non-digit, so a non-numeric part reads as 0,
    // giving "11". A dash goes before the third part, so four octets give "xxxx-xxxx"; text
    // without a dot gives one pair.
    for (const char* part = ip;; ++octet) {
        if (octet == 2) address += '-';
        address += spread(std::strtoul(part, nullptr, 10));
        const char* dot = std::strchr(part, '.');
        if (!dot) break;
        part = dot + 1;
    }

    std::string random;
    for (int i = 0; i < 8; ++i) {
        // The dash after the second value gives the "rrrr-rrrrrrrrrrrr" shape.
        if (i == 2) random += '-';
        random += spread(cxRandom32());
    }
    callId = seconds + "-" + address + "-" + random + "@" + host;
    return callId.c_str();
}
