// Base64 with the standard alphabet and "=" padding (RFC 4648).
#pragma once

// Encodes the bytes of text up to its terminator into out: "=" or "==" pads a last group of two or
// one bytes, a line feed follows every 76 output characters, a NUL ends the text. Only whole groups
// that fit in size together with their line feed and the NUL are written, so out never receives more
// than size bytes. Returns the length written (without the NUL), or -1 when text or out is null.
int base64encode(const char* text, char* out, int size);
// Decodes text into out followed by a NUL. Characters outside the alphabet are skipped; "=" ends the
// input and writes the pending group's bytes; a byte above 127 or the terminator ends it too; a group
// left incomplete without padding writes nothing. At most size - 1 bytes and the NUL are written.
// Returns the number of bytes decoded, or -1 when text or out is null.
int base64decode(const char* text, char* out, int size);
