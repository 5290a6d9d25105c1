// MD5 (RFC 1321) of a byte string, as 32 lower-case hexadecimal digits.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr int CX_MD5_HEX_LEN = 32;

std::string cxMd5Hex(std::string_view bytes);
// Writes the 32 digits and a NUL into out (at least 33 bytes). 0, or -1 when out is null.
int cxMd5HexTo(const void* bytes, size_t length, char* out);
