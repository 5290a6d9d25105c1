// Server and User-Agent: products and comments separated by spaces; a comment may hold commas and
// spaces and runs to its matching ")".
#include "message/sip_descriptive.h"
#include "message/sip_hdr_kind.h"
#include "message/sip_hdr_writer.h"
#include "message/sip_token_list.h"

#include <cstdlib>
#include <string>

namespace {
using sipText::View;

void freeList(SipProductList* list) {
    if (!list) return;
    sipTokenFree(list->tokens);
    std::free(list);
}

// Splits text into tokens at spaces: a token starting with "(" runs for the comment's length, any
// other token runs to the next space. Example: "Foo/1.0 (a b) Bar" gives "Foo/1.0", "(a b)" and
// "Bar".
bool addTokens(SipProductList* list, View text) {
    SipTokenList tokens(&list->tokens, &list->count);
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        size_t n = text[i] == '(' ? sipText::commentLength(text.substr(i)) : text.find(' ', i) - i;
        // When no space is left, npos minus i makes i + n exceed the size, so the token takes the
        // rest of the text; a comment length of npos does the same.
        if (n == sipText::npos || i + n > text.size()) n = text.size() - i;
        if (!tokens.add(text.substr(i, n))) return false;
        i += n;
    }
    return true;
}

int parse(const SipHdrLine* line, int, void** value) {
    if (!line->first) return 0;
    std::string joined = line->first->text;
    // The line was cut at every comma, including commas inside comments, so elements are rejoined
    // with "," until the parentheses balance, and later elements are not read. Example: "A (x", "
    // y) B", " C" joins to "A (x, y) B" and " C" is dropped.
    for (const SipHdrValue* v = line->first->next; v && !sipText::parensBalanced(joined); v = v->next)
        joined.append(",").append(v->text);
    auto* list = static_cast<SipProductList*>(std::calloc(1, sizeof(SipProductList)));
    if (!list) return 0;
    if (!addTokens(list, sipText::trim(joined))) {
        freeList(list);
        return 0;
    }
    *value = list;
    return 1;
}

int print(int kind, const void* value, char* buffer, int size, int* length) {
    SipHdrWriter out(buffer, size);
    out.begin(sipHdrKindInfo(sipHdrLongKind(kind))->name);
    sipTokenPut(out, static_cast<const SipProductList*>(value)->tokens, ' ');
    out.end();
    return out.finish(length);
}

void* dup(const void* value) {
    const auto* from = static_cast<const SipProductList*>(value);
    auto* list = static_cast<SipProductList*>(std::calloc(1, sizeof(SipProductList)));
    if (!list) return nullptr;
    list->count = from->count;
    list->tokens = sipTokenDup(from->tokens);
    if (from->tokens && !list->tokens) {
        freeList(list);
        return nullptr;
    }
    return list;
}

void release(void* value) {
    freeList(static_cast<SipProductList*>(value));
}

void chain(void*, void*) {}
} // namespace

const SipHdrOps kSipHdrOpsProduct = {parse, print, dup, release, chain};
