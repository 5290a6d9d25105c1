/*
 * Copies and frees SipBody. A copy gets text of its own, and freeing releases the text before the
 * struct.
 */
#include "message/sip_msg_parts.h"

#include "adt/c_str.h"

#include <cstdlib>

SipBody* sipBodyDup(const SipBody* body) {
    if (!body) return nullptr;
    auto* copy = static_cast<SipBody*>(std::malloc(sizeof(SipBody)));
    if (!copy) return nullptr;
    copy->length = body->length;
    copy->text = cStrDup(body->text);
    return copy;
}

void sipBodyFree(SipBody* body) {
    if (!body) return;
    std::free(body->text);
    std::free(body);
}
