// Content-Encoding, Accept-Encoding and Accept-Language: one item per value element. Whatever its
// parameter was named, it prints as q.
#include "message/sip_coding.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"

#include <cstdlib>
#include <cstring>

namespace {
using sipText::View;

void freeItems(SipCoding* c) {
    while (c) {
        SipCoding* next = c->next;
        std::free(c->token);
        std::free(c->q);
        std::free(c);
        c = next;
    }
}

void freeList(SipCodingList* list) {
    if (!list) return;
    freeItems(list->first);
    std::free(list);
}

// One item; null when the element does not parse for the kind (or memory runs out).
SipCoding* parseItem(int longKind, View element) {
    element = sipText::trim(element);
    size_t semi = element.find(';');
    // The token ends at the first ";"; without one, the item has a token only and no q.
    View token = sipText::trim(element.substr(0, semi)), q;
    bool hasQ = false;
    if (semi != sipText::npos) {
        View rest = sipText::trim(element.substr(semi + 1));
        size_t eq = rest.find('=');
        // Accept-Encoding needs "=" directly after a "q": "gzip;q=0.5" passes, while
        // "gzip;level=1", "gzip;q" and "gzip;q =0.5" are refused.
        if (longKind == SIP_HDR_ACCEPT_ENCODING && (eq == sipText::npos || eq == 0 || rest[eq - 1] != 'q'))
            return nullptr;
        // Accept-Language needs only an "=" in its ";" part, whatever the name; any other kind
        // also accepts a ";" part without "=", keeping no q.
        if (longKind == SIP_HDR_ACCEPT_LANGUAGE && eq == sipText::npos) return nullptr;
        if (eq != sipText::npos) {
            // The value is all the text after the first "=", including any further ";" parts; only
            // Accept-Language trims it, so "en; q= 0.8" keeps "0.8".
            q = rest.substr(eq + 1);
            if (longKind == SIP_HDR_ACCEPT_LANGUAGE) q = sipText::trim(q);
            hasQ = true;
        }
    }
    auto* item = static_cast<SipCoding*>(std::calloc(1, sizeof(SipCoding)));
    if (!item) return nullptr;
    item->token = sipText::dup(token);
    item->q = hasQ ? sipText::dup(q) : nullptr;
    if (!item->token || (hasQ && !item->q)) {
        freeItems(item);
        return nullptr;
    }
    return item;
}

// Items keep element order; one refused element fails the whole header with nothing stored.
int parse(const SipHdrLine* line, int kind, void** value) {
    auto* list = static_cast<SipCodingList*>(std::calloc(1, sizeof(SipCodingList)));
    if (!list) return 0;
    SipCoding** tail = &list->first;
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        SipCoding* item = parseItem(sipHdrLongKind(kind), v->text);
        if (!item) {
            freeList(list);
            return 0;
        }
        *tail = item;
        tail = &item->next;
        ++list->count;
    }
    *value = list;
    return 1;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name);
    for (const SipCoding* c = static_cast<const SipCodingList*>(value)->first; c; c = c->next) {
        if (c != static_cast<const SipCodingList*>(value)->first) out.put(',');
        out.put(c->token);
        // An item without q prints as its bare token.
        if (c->q) out.put(";q=").put(c->q);
    }
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipCodingList*>(value);
    auto* list = static_cast<SipCodingList*>(std::calloc(1, sizeof(SipCodingList)));
    if (!list) return nullptr;
    SipCoding** tail = &list->first;
    for (const SipCoding* c = from->first; c; c = c->next) {
        auto* item = static_cast<SipCoding*>(std::calloc(1, sizeof(SipCoding)));
        if (item) {
            *tail = item;
            tail = &item->next;
            ++list->count;
            // Fields that are null in the source stay null; the item is linked before the checks,
            // so freeList releases it on failure.
            item->token = c->token ? strdup(c->token) : nullptr;
            item->q = c->q ? strdup(c->q) : nullptr;
        }
        if (!item || (c->token && !item->token) || (c->q && !item->q)) {
            freeList(list);
            return nullptr;
        }
    }
    return list;
}

void release(void* value) {
    freeList(static_cast<SipCodingList*>(value));
}

// A second line of the same kind is not merged here.
void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsCoding = {parse, print, dup, release, chain};
