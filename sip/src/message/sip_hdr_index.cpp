/*
 * Maps Hide and Priority values to indices in fixed word tables and back, so the message keeps an
 * int instead of text. wordsOf picks the table and its none value from the long kind. parse stores
 * the index of the first element's word in a heap int, and print writes the word back under the
 * long kind's name. The three exported lookups return null or -1 for any other kind.
 */
#include "message/sip_hdr_index.h"

#include "adt/c_str.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"

#include <cstdlib>

namespace {
constexpr const char* kHide[] = {"route", "hop"};
constexpr const char* kPriority[] = {"emergency", "urgent", "normal", "non-urgent"};
// Adding a word to a table without changing the matching NONE value stops the build.
static_assert(sizeof(kHide) / sizeof(kHide[0]) == SIP_HIDE_NONE, "one word per Hide value");
static_assert(sizeof(kPriority) / sizeof(kPriority[0]) == SIP_PRIORITY_NONE, "one word per Priority value");

struct Words {
    const char* const* words;
    int none;
};

Words wordsOf(int kind) {
    switch (sipHdrLongKind(kind)) {
    case SIP_HDR_HIDE:
        return {kHide, SIP_HIDE_NONE};
    case SIP_HDR_PRIORITY:
        return {kPriority, SIP_PRIORITY_NONE};
    default:
        return {nullptr, -1};
    }
}

int* newInt(int v) {
    auto* p = static_cast<int*>(std::malloc(sizeof(int)));
    if (p) *p = v;
    return p;
}

// An unknown or empty word still parses and stores the none value; 0 comes only from a failed
// allocation.
int parse(const SipHdrLine* line, int kind, void** value) {
    *value = newInt(sipHdrIndexOf(kind, line->first ? line->first->text : ""));
    return *value ? 1 : 0;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    // Nothing is written for the none value or for any index out of range.
    if (const char* word = sipHdrIndexWord(kind, *static_cast<const int*>(value)))
        out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name).put(word).end();
    return out.finish(length);
}

void* dup(const void* value) {
    return value ? newInt(*static_cast<const int*>(value)) : nullptr;
}

void release(void* value) {
    std::free(value);
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsIndex = {parse, print, dup, release, chain};

const char* sipHdrIndexWord(int kind, int index) {
    Words w = wordsOf(kind);
    return w.words && index >= 0 && index < w.none ? w.words[index] : nullptr;
}

int sipHdrIndexOf(int kind, const char* word) {
    Words w = wordsOf(kind);
    if (!w.words || !word) return w.none;
    char* trimmed = cStrTrim(cStrDup(word));
    int index = w.none;
    // Example: " URGENT " trims to "URGENT", matches "urgent" ignoring case, and gives 1. A failed
    // copy leaves trimmed null, skips the loop and returns the none value.
    for (int i = 0; trimmed && i < w.none; ++i) {
        if (cStrICmp(trimmed, w.words[i]) == 0) index = i;
    }
    std::free(trimmed);
    return index;
}

int sipHdrIndexNone(int kind) {
    return wordsOf(kind).none;
}
