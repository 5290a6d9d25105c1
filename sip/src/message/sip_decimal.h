// Decimal conversion for header values.
#pragma once

#include <string_view>

// Skips leading blanks, takes an optional sign, then reads digits up to the first non-digit. No digit
// gives 0; a value beyond the int range is held at INT_MAX or INT_MIN.
int sipDecimalToInt(const char* text);
int sipDecimalToInt(std::string_view text);
