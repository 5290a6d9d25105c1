/*
 * Maps a SIP status code to the reason phrase the stack writes, by a linear scan of a fixed table.
 * Codes missing from the table get a fallback text. The rows are listed in ascending code order,
 * but the lookup compares entries one by one and does not rely on that order.
 */
#include "message/sip_status_phrase.h"

namespace {
// One table row: a status code and its phrase, a static literal.
struct Phrase {
    int code;
    const char* text;
};

// Each code appears once, so the first match is the only one; codes such as 0 or 199 match no row.
constexpr Phrase kPhrases[] = {
    {100, "Trying"},
    {180, "Ringing"},
    {181, "Call is being Forwarded"},
    {182, "Queued"},
    {183, "Session in progress"},
    {200, "OK"},
    {300, "Multiple Choice"},
    {301, "Move Permanently"},
    {302, "Move Temporarily"},
    {305, "User Proxy"},
    {380, "Alternative Server"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Client Not Acceptable"},
    {407, "Proxy Authenticate Required"},
    {408, "Request Time Out"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {413, "Request Entity Too Large"},
    {414, "Request URI Too large"},
    {415, "Unsupported Media Type"},
    {416, "Unsupported URI Scheme"},
    {420, "Bad Extension"},
    {421, "Extension Required"},
    {423, "Interval Too Brief"},
    {480, "Temporarily not available"},
    {481, "Error Call Leg"},
    {482, "Loop detected"},
    {483, "Too many hops"},
    {484, "Address Incomplete"},
    {485, "Ambiguous"},
    {486, "Busy here"},
    {487, "Request Cancel"},
    {488, "NOt Acceptable Here"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Server Unavailable"},
    {504, "Gateway Time Out"},
    {505, "SIP Version NOT Supported"},
    {600, "Busy_Everywhere"},
    {603, "Decline"},
    {604, "Does not exist anywhere"},
    {606, "Not Acceptable"},
};
} // namespace

// Always returns a string literal, never null, so callers neither check nor free it; 486 gives
// "Busy here" and 299 the fallback.
const char* sipStatusPhrase(int code) {
    for (const Phrase& p : kPhrases) {
        if (p.code == code) return p.text;
    }
    return "Error Status Code";
}
