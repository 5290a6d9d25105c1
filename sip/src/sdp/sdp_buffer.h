// The buffer protocol shared by every text getter and printer of the library.
#pragma once

#include <string_view>

// Copies text into buffer of *size bytes. When it fits with its NUL: *size becomes its length and the
// result is 0. Otherwise the first *size - 1 characters are copied (nothing when *size is 0 or less),
// *size becomes length + 1 and the result is 5002. Callers check buffer and size for null.
int sdpBufferPut(std::string_view text, char* buffer, int* size);

// The text getters' form: 1001 for a null buffer or size; a null text is absent: empty buffer, size 0,
// 5001.
int sdpBufferGetText(const char* text, char* buffer, int* size);
