/*
 * Converts decimal header text to int; null text gives 0, and the view overload does all the
 * scanning.
 */
#include "message/sip_decimal.h"

#include <climits>

int sipDecimalToInt(const char* text) {
    return text ? sipDecimalToInt(std::string_view(text)) : 0;
}

int sipDecimalToInt(std::string_view text) {
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                     text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = i < n && text[i] == '-';
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 lets any large negative value negate to exactly INT_MIN, while a
        // positive one is cut back to INT_MAX on return.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}
