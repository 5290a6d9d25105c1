// The address part and parameter part of From, To, Contact and Remote-Party-ID values.
#pragma once

#include "message/sip_text_view.h"

struct SipAddrParts {
    sipText::View addr;   // up to the first ";" outside angle brackets and quoted strings
    sipText::View params; // the text after that ";" (empty when none)
};

inline SipAddrParts sipAddrSplit(sipText::View text) {
    size_t semi = sipText::findOutsideAddress(text, ';');
    if (semi == sipText::npos) return {text, {}};
    return {text.substr(0, semi), text.substr(semi + 1)};
}
