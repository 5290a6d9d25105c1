// sofia-sip: msg_make with the SIP message class, msg_as_string, msg_destroy.
#include "compare_parsers.h"

#include <benchmark/benchmark.h>
#include <sofia-sip/msg.h>
#include <sofia-sip/sip.h>
#include <sofia-sip/sip_header.h>
#include <sofia-sip/su_alloc.h>

namespace {
// msg_make parses the whole text with the SIP message class; a message that comes back flagged
// with errors is destroyed and reported as nullptr, so callers see only messages without errors.
msg_t* parse(const std::string& text) {
    msg_t* msg = msg_make(sip_default_mclass(), 0, text.data(), static_cast<ssize_t>(text.size()));
    if (msg && msg_has_error(msg)) {
        msg_destroy(msg);
        return nullptr;
    }
    return msg;
}

bool run(const std::string& text, bool print) {
    msg_t* msg = parse(text);
    if (!msg) return false;
    if (print) {
        size_t length = 0;
        // The printed text is allocated from the message's own home and freed back to that same
        // home before the message is destroyed.
        char* out = msg_as_string(msg_home(msg), msg, nullptr, 0, &length);
        benchmark::DoNotOptimize(out);
        su_free(msg_home(msg), out);
    }
    msg_destroy(msg);
    return true;
}

std::string callId(const std::string& text) {
    msg_t* msg = parse(text);
    std::string id;
    if (sip_t* sip = msg ? sip_object(msg) : nullptr) {
        // Only the id string is read, so the result is empty when the header or its id is missing.
        if (sip->sip_call_id && sip->sip_call_id->i_id) id = sip->sip_call_id->i_id;
    }
    if (msg) msg_destroy(msg);
    return id;
}
} // namespace

const ComparedParser kSofiaParser = {"sofia-sip", run, callId};
