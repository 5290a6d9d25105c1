// Warning: "code agent text" entries, the text a quoted string.
#include "message/sip_chain.h"
#include "message/sip_descriptive.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_text_view.h"

#include <cstdlib>
#include <cstring>

namespace {
using sipText::View;

// Walks the chain through next and frees each entry with its three texts. newWarning passes partly
// filled entries here, whose unset texts are null.
void freeWarnings(SipWarning* w) {
    while (w) {
        SipWarning* next = w->next;
        std::free(w->code);
        std::free(w->agent);
        std::free(w->text);
        std::free(w);
        w = next;
    }
}

void freeList(SipWarningList* list) {
    if (!list) return;
    freeWarnings(list->first);
    std::free(list);
}

// All three parts are copied. If any copy fails, the partial entry is freed and null is returned.
SipWarning* newWarning(View code, View agent, View text) {
    auto* w = static_cast<SipWarning*>(std::calloc(1, sizeof(SipWarning)));
    if (!w) return nullptr;
    w->code = sipText::dup(code);
    w->agent = sipText::dup(agent);
    w->text = sipText::dup(text);
    if (!w->code || !w->agent || !w->text) {
        freeWarnings(w);
        return nullptr;
    }
    return w;
}

// Null when the element has no quoted text or lacks the spaces between its three parts.
SipWarning* parseWarning(View element) {
    // The quote check looks at the element before trimming. The parts split at the first two
    // spaces: "399 pc1 \"Bad thing\"" gives code "399", agent "pc1" and text "\"Bad thing\"",
    // quotes included, which print writes back unchanged.
    if (element.find('"') == sipText::npos) return nullptr;
    element = sipText::trim(element);
    size_t space1 = element.find(' ');
    size_t space2 = space1 == sipText::npos ? sipText::npos : element.find(' ', space1 + 1);
    if (space2 == sipText::npos) return nullptr;
    return newWarning(element.substr(0, space1), element.substr(space1 + 1, space2 - space1 - 1),
                      element.substr(space2 + 1));
}

// Each value element becomes one entry in order. A single bad element frees the list and returns
// 0, and a line with no elements gives an empty list.
int parse(const SipHdrLine* line, int, void** value) {
    auto* list = static_cast<SipWarningList*>(std::calloc(1, sizeof(SipWarningList)));
    if (!list) return 0;
    for (const SipHdrValue* v = line->first; v; v = v->next) {
        SipWarning* w = parseWarning(v->text);
        if (!w) {
            freeList(list);
            return 0;
        }
        sipChainAppend(list, w);
    }
    *value = list;
    return 1;
}

int print(int, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    out.begin("Warning");
    const auto* list = static_cast<const SipWarningList*>(value);
    for (const SipWarning* w = list->first; w; w = w->next) {
        // All entries share one Warning line, separated by commas.
        if (w != list->first) out.put(',');
        out.put(w->code).put(' ').put(w->agent).put(' ').put(w->text);
    }
    out.end();
    return out.finish(length);
}

// A null part is copied as empty text, so newWarning still succeeds.
SipWarning* dupWarning(const SipWarning* w) {
    return newWarning(w->code ? w->code : "", w->agent ? w->agent : "", w->text ? w->text : "");
}

// Copies every entry into a new list. If any copy fails, the partial list is freed and null is
// returned.
void* dup(const void* value) {
    auto* list = static_cast<SipWarningList*>(std::calloc(1, sizeof(SipWarningList)));
    if (list && !sipChainAppendCopies(list, static_cast<const SipWarningList*>(value), dupWarning)) {
        freeList(list);
        return nullptr;
    }
    return list;
}

void release(void* value) {
    freeList(static_cast<SipWarningList*>(value));
}

// Does nothing, so another value is never merged into this list.
void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsWarning = {parse, print, dup, release, chain};
