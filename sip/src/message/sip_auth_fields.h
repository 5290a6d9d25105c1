// Moving texts between authentication header parameters and the fixed fields of SipChallenge and
// SipCredential.
#pragma once

#include "message/sip_text_view.h"

#include <cstring>
#include <string>

// Without surrounding blanks and one pair of surrounding double quotes.
inline sipText::View sipAuthUnquote(sipText::View v) {
    v = sipText::trim(v);
    if (!v.empty() && v.front() == '"') v.remove_prefix(1);
    if (!v.empty() && v.back() == '"') v.remove_suffix(1);
    return v;
}

// Copies v into a fixed field; false (field untouched) when it does not fit with its terminator.
template <size_t N>
bool sipAuthFieldSet(char (&field)[N], sipText::View v) {
    if (v.size() >= N) return false;
    if (!v.empty()) std::memcpy(field, v.data(), v.size());
    field[v.size()] = '\0';
    return true;
}

// The text of a fixed field, which a caller may have filled to its last character.
template <size_t N>
sipText::View sipAuthField(const char (&field)[N]) {
    return sipText::View(field, strnlen(field, N));
}

// A double-quoted copy of a field.
template <size_t N>
std::string sipAuthQuoted(const char (&field)[N]) {
    return sipText::join({"\"", sipAuthField(field), "\""});
}
