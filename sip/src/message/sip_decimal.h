// Decimal conversion for header values.
#pragma once

// Skips leading blanks, takes an optional sign, then reads digits up to the first non-digit. No digit
// gives 0; a value beyond the int range is held at INT_MAX or INT_MIN.
int sipDecimalToInt(const char* text);
