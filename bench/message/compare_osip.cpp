// libosip2: osip_message_parse, osip_message_to_str, osip_message_free.
#include "compare_parsers.h"

#include <benchmark/benchmark.h>
#include <osipparser2/osip_parser.h>

namespace {
void initOnce() {
    static const bool done = (parser_init(), true);
    (void)done;
}

// Returns a parsed message the caller must free with osip_message_free, or nullptr when allocation
// or parsing fails; a failed parse frees its half-built message here.
osip_message_t* parse(const std::string& text) {
    initOnce();
    osip_message_t* msg = nullptr;
    if (osip_message_init(&msg) != 0) return nullptr;
    if (osip_message_parse(msg, text.data(), text.size()) != 0) {
        osip_message_free(msg);
        return nullptr;
    }
    return msg;
}

bool run(const std::string& text, bool print) {
    osip_message_t* msg = parse(text);
    if (!msg) return false;
    if (print) {
        char* out = nullptr;
        size_t length = 0;
        if (osip_message_to_str(msg, &out, &length) == 0) {
            // DoNotOptimize keeps the printed text from counting as unused, so the cost of
            // printing stays in the measurement.
            benchmark::DoNotOptimize(out);
            osip_free(out);
        }
    }
    osip_message_free(msg);
    return true;
}

std::string callId(const std::string& text) {
    osip_message_t* msg = parse(text);
    std::string id;
    // The Call-ID is rebuilt as number, then "@host" when a host was read, so it can be compared
    // with the whole Call-ID text of the message.
    if (osip_call_id_t* c = msg ? osip_message_get_call_id(msg) : nullptr) {
        if (c->number) id = c->number;
        if (c->host) id += std::string("@") + c->host;
    }
    if (msg) osip_message_free(msg);
    return id;
}
} // namespace

const ComparedParser kOsipParser = {"libosip2", run, callId};
