// Require, Proxy-Require and Unsupported: one option tag per value element.
#include "message/sip_capability.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_token_list.h"

#include <cstdlib>

namespace {
void freeList(SipTagList* list) {
    if (!list) return;
    sipTokenFree(list->tags);
    std::free(list);
}

// Each value element, trimmed, becomes one tag in order, so "100rel, timer" gives two tags. A line
// with no elements gives an empty list with count 0 from calloc. When add fails, the partly built
// list is freed and 0 is returned.
int parse(const SipHdrLine* line, int, void** value) {
    auto* list = static_cast<SipTagList*>(std::calloc(1, sizeof(SipTagList)));
    if (!list) return 0;
    SipTokenList tags(&list->tags, &list->count);
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        if (!tags.add(sipText::trim(v->text))) {
            freeList(list);
            return 0;
        }
    }
    *value = list;
    return 1;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    // The kind passed in picks the printed name, mapped to its long kind first. This lets one ops
    // table serve all three headers.
    out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name);
    sipTokenPut(out, static_cast<const SipTagList*>(value)->tags, ',');
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipTagList*>(value);
    auto* list = static_cast<SipTagList*>(std::calloc(1, sizeof(SipTagList)));
    if (!list) return nullptr;
    list->count = from->count;
    list->tags = sipTokenDup(from->tags);
    // A source list with no tags copies to null tags. Only a failed copy of existing tags is an
    // error.
    if (from->tags && !list->tags) {
        freeList(list);
        return nullptr;
    }
    return list;
}

void release(void* value) {
    freeList(static_cast<SipTagList*>(value));
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsTagList = {parse, print, dup, release, chain};
