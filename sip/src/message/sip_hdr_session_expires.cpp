// Session-Expires: seconds and ";"-separated parameters; of several values the last one counts.
#include "message/sip_decimal.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_param_list.h"
#include "message/sip_timing.h"

#include <cstdlib>

namespace {
using sipText::View;

void freeSe(SipSessionExpires* se) {
    if (!se) return;
    sipParamFree(se->params);
    std::free(se);
}

// Only the last value element counts. In "1800, 90;refresher=uac" the entry is "90;refresher=uac":
// seconds come from "90" and the text after the first ";" goes to the parameter list. Returns 0
// when there is no element, memory runs out, or the parameter list refuses a piece.
int parse(const SipHdrLine* line, int, void** value) {
    if (!line->last) return 0;
    View element = sipText::trim(line->last->text);
    auto* se = static_cast<SipSessionExpires*>(std::calloc(1, sizeof(SipSessionExpires)));
    if (!se) return 0;
    // When there is no ";", semi is npos and substr(0, semi) keeps the whole element, so the
    // entire element is read as seconds.
    size_t semi = element.find(';');
    se->seconds = sipDecimalToInt(element.substr(0, semi));
    if (semi != sipText::npos &&
        !SipParamList(&se->params, &se->paramCount).addPieces(element.substr(semi + 1))) {
        freeSe(se);
        return 0;
    }
    *value = se;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    const auto* se = static_cast<const SipSessionExpires*>(value);
    SipHdrWriter out(buffer, size);
    out.begin("Session-Expires").putInt(se->seconds);
    sipParamPut(out, se->params, ';', SIP_PARAM_EQ_VALUED);
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipSessionExpires*>(value);
    auto* se = static_cast<SipSessionExpires*>(std::calloc(1, sizeof(SipSessionExpires)));
    if (!se) return nullptr;
    se->seconds = from->seconds;
    se->paramCount = from->paramCount;
    se->params = sipParamDup(from->params);
    // A source without parameters leaves params null here. Only a non-null source whose copy
    // failed is an error.
    if (from->params && !se->params) {
        freeSe(se);
        return nullptr;
    }
    return se;
}

void release(void* value) {
    freeSe(static_cast<SipSessionExpires*>(value));
}

// Does nothing, so a second value is never joined into this one.
void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsSessionExpires = {parse, print, dup, release, chain};
