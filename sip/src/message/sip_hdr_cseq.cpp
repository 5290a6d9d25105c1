// CSeq: a decimal number and a method name separated by a space.
#include "message/sip_cseq.h"
#include "message/sip_decimal.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"

#include <cstdlib>
#include <string>

namespace {
using sipText::View;

SipMethodType methodOf(View name) {
    for (int m = 0; m < SIP_METHOD_KNOWN_COUNT; ++m) {
        if (sipText::equalsNoCase(name, sipMethodName(m))) return static_cast<SipMethodType>(m);
    }
    return UNKN_METHOD;
}

SipCSeq* newCSeq(int seq, SipMethodType method, const char* unknownMethod) {
    auto* cseq = static_cast<SipCSeq*>(std::calloc(1, sizeof(SipCSeq)));
    if (!cseq) return nullptr;
    cseq->seq = seq;
    cseq->method = method;
    if (unknownMethod && method == UNKN_METHOD && !(cseq->unknownMethod = sipText::dup(unknownMethod))) {
        std::free(cseq);
        return nullptr;
    }
    return cseq;
}

int parse(const SipHdrLine* line, int, void** value) {
    View text = sipText::trim(line->first ? line->first->text : "");
    size_t space = text.find(' ');
    if (space == sipText::npos) return 0;
    // The number is one or more digits: "many INVITE" is no CSeq at all, not CSeq 0.
    if (text[0] < '0' || text[0] > '9') return 0;
    View name = sipText::trim(text.substr(space + 1));
    SipMethodType method = methodOf(name);
    // An extension method (UPDATE, PUBLISH, ...) keeps its name, so an answer carries it back.
    std::string unknown(method == UNKN_METHOD ? name : View{});
    *value = newCSeq(sipDecimalToInt(text.substr(0, space)), method,
                     unknown.c_str()); // a fraction stops the digits
    return *value ? 1 : 0;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    const auto* cseq = static_cast<const SipCSeq*>(value);
    SipHdrWriter out(buffer, size);
    const char* name = cseq->method == UNKN_METHOD && cseq->unknownMethod ? cseq->unknownMethod
                                                                          : sipMethodName(cseq->method);
    out.begin("CSeq").putInt(cseq->seq).put(' ').put(name).end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipCSeq*>(value);
    return newCSeq(from->seq, from->method, from->unknownMethod);
}

void release(void* value) {
    if (!value) return;
    std::free(static_cast<SipCSeq*>(value)->unknownMethod);
    std::free(value);
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsCSeq = {parse, print, dup, release, chain};
