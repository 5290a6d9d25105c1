/*
 * Parses, copies, frees and prints name-addr values. Parsing trims the text, finds the first
 * unquoted "<" and the next unquoted ">", and keeps trimmed owned copies of the display name and
 * the URL. Printing checks the whole address against a limit before writing any of it.
 */
#include "message/sip_name_addr.h"

#include <cstdlib>
#include <cstring>

SipNameAddr* sipNameAddrParse(sipText::View text) {
    text = sipText::trim(text);
    // Unbalanced quotes are rejected before anything is allocated.
    if (!sipText::quotesClosed(text)) return nullptr;
    auto* a = static_cast<SipNameAddr*>(std::calloc(1, sizeof(SipNameAddr)));
    if (!a) return nullptr;
    size_t open = sipText::findUnquoted(text, '<');
    if (open == sipText::npos) {
        a->url = sipText::dup(text);
    } else {
        size_t close = sipText::findUnquoted(text, '>', open + 1);
        // The text before "<" must close its own quotes too, so a quoted "<" cannot open the URL.
        if (close == sipText::npos || !sipText::quotesClosed(text.substr(0, open))) {
            std::free(a);
            return nullptr;
        }
        a->angle = 1;
        if (open > 0) a->displayName = sipText::dup(sipText::trim(text.substr(0, open)));
        a->url = sipText::dup(sipText::trim(text.substr(open + 1, close - open - 1)));
    }
    // A copy that returned null frees the partly built address and fails the parse.
    if (!a->url || (open != sipText::npos && open > 0 && !a->displayName)) {
        sipNameAddrFree(a);
        return nullptr;
    }
    return a;
}

SipNameAddr* sipNameAddrNewFromText(const char* text) {
    return text ? sipNameAddrParse(text) : nullptr;
}

SipNameAddr* sipNameAddrDup(const SipNameAddr* addr) {
    if (!addr) return nullptr;
    auto* a = static_cast<SipNameAddr*>(std::calloc(1, sizeof(SipNameAddr)));
    if (!a) return nullptr;
    // Only one node is copied; calloc leaves next null.
    a->angle = addr->angle;
    a->displayName = addr->displayName ? strdup(addr->displayName) : nullptr;
    a->url = addr->url ? strdup(addr->url) : nullptr;
    if ((addr->displayName && !a->displayName) || (addr->url && !a->url)) {
        sipNameAddrFree(a);
        return nullptr;
    }
    return a;
}

void sipNameAddrFree(SipNameAddr* addr) {
    // Walks the chain so a whole route list goes in one call.
    while (addr) {
        SipNameAddr* next = addr->next;
        std::free(addr->displayName);
        std::free(addr->url);
        std::free(addr);
        addr = next;
    }
}

void sipNameAddrPut(SipHdrWriter& out, const SipNameAddr* addr, int limit) {
    if (!addr) return;
    size_t display = addr->displayName ? std::strlen(addr->displayName) : 0;
    size_t url = addr->url ? std::strlen(addr->url) : 0;
    // For example, display "Bob " (4), URL "sip:b@h" (7) and angle brackets give 13, which is
    // refused when limit is 13 or less.
    size_t needed = display + url + (addr->angle ? 2 : 0);
    if (needed >= static_cast<size_t>(limit)) {
        out.refuse();
        return;
    }
    out.put(addr->displayName);
    if (addr->angle) out.put('<');
    out.put(addr->url);
    if (addr->angle) out.put('>');
}
