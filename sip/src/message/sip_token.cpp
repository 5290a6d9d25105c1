#include "message/sip_token.h"

#include "message/sip_token_list.h"

#include <cstdlib>

void sipTokenFree(SipToken* token) {
    while (token) {
        SipToken* next = token->next;
        std::free(token->text);
        std::free(token);
        token = next;
    }
}

SipToken* sipTokenDup(const SipToken* token) {
    SipToken* first = nullptr;
    SipTokenList list(&first, nullptr);
    for (; token; token = token->next) {
        if (!list.add(token->text ? token->text : "")) {
            sipTokenFree(first);
            return nullptr;
        }
    }
    return first;
}

bool SipTokenList::add(sipText::View text) {
    auto* t = static_cast<SipToken*>(std::calloc(1, sizeof(SipToken)));
    if (!t) return false;
    t->text = sipText::dup(text);
    if (!t->text) {
        std::free(t);
        return false;
    }
    *tail_ = t;
    tail_ = &t->next;
    if (count_) ++*count_;
    return true;
}

void sipTokenPut(SipHdrWriter& out, const SipToken* token, char separator) {
    for (const SipToken* t = token; t; t = t->next) {
        if (t != token) out.put(separator);
        out.put(t->text);
    }
}
