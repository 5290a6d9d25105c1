/*
 * Encodes and decodes the value part of a key line so that decoding an encoded value gives that
 * value back. Quoting is used only when needsQuotes finds a blank at either end, a leading double
 * quote or a control character.
 */
#include "app/platform/ini_value.h"

#include <algorithm>
#include <charconv>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

bool needsQuotes(std::string_view value) {
    // An empty value needs no quotes, since 'key=' already reads back as empty.
    if (value.empty()) return false;
    if (isBlank(value.front()) || isBlank(value.back()) || value.front() == '"') return true;
    for (char c : value)
        if (isControl(c)) return true;
    return false;
}

} // namespace

std::string iniValueEncode(std::string_view value) {
    if (!needsQuotes(value)) return std::string(value);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes become \x with two uppercase hex digits, for example 0x01 gives
            // \x01 and 0x7F gives \x7F.
            if (isControl(c)) {
                auto b = static_cast<unsigned char>(c);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0x0f];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string_view iniTrim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string iniValueDecode(std::string_view text) {
    text = iniTrim(text);
    // An unquoted value comes back trimmed, which is why the encoder quotes values with a blank at
    // either end.
    if (text.empty() || text.front() != '"') return std::string(text);

    std::string out;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') return out;
        // A backslash as the last character is kept as it is.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        switch (e) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            unsigned char byte = 0;
            const char* digits = text.data() + i + 1;
            // At most two digits are read, and never past the end. With fewer than two hex digits,
            // the literal \x is kept and the following characters are read as ordinary text, so
            // \x4z decodes to the four characters \x4z.
            auto [last, error] =
                std::from_chars(digits, digits + std::min<size_t>(2, text.size() - i - 1), byte, 16);
            if (error == std::errc() && last == digits + 2) {
                out += static_cast<char>(byte);
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        }
        case '\\':
        case '"':
            out += e;
            break;
        // An unknown escape keeps its backslash.
        default:
            out += '\\';
            out += e;
        }
    }
    return std::string(text); // no closing quote
}
