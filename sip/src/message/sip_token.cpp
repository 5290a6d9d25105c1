/*
 * Frees, copies, builds and prints SipToken chains. Each token and its text come from one malloc,
 * so a single free releases both. SipTokenList appends through a pointer to the last next field,
 * which keeps every append constant-time.
 */
#include "message/sip_token.h"

#include "message/sip_token_list.h"

#include <cstdlib>
#include <cstring>

void sipTokenFree(SipToken* token) {
    while (token) {
        // next is read before the free, since the token and its text go away together.
        SipToken* next = token->next;
        std::free(token);
        token = next;
    }
}

SipToken* sipTokenDup(const SipToken* token) {
    SipToken* first = nullptr;
    // A null count pointer leaves the copy uncounted.
    SipTokenList list(&first, nullptr);
    for (; token; token = token->next) {
        // A null text is copied as empty; after a failed append the partial copy is freed, so no
        // half chain is returned.
        if (!list.add(token->text ? token->text : "")) {
            sipTokenFree(first);
            return nullptr;
        }
    }
    return first;
}

bool SipTokenList::add(sipText::View text) {
    auto* t = static_cast<SipToken*>(std::malloc(sizeof(SipToken) + text.size() + 1));
    if (!t) return false;
    t->text = reinterpret_cast<char*>(t + 1); // the text lives in the token's own allocation
    if (!text.empty()) std::memcpy(t->text, text.data(), text.size());
    t->text[text.size()] = '\0';
    t->next = nullptr;
    *tail_ = t;
    tail_ = &t->next;
    if (count_) ++*count_;
    return true;
}

void sipTokenPut(SipHdrWriter& out, const SipToken* token, char separator) {
    for (const SipToken* t = token; t; t = t->next) {
        // The separator goes before every token but the first, giving "a,b,c".
        if (t != token) out.put(separator);
        out.put(t->text);
    }
}
