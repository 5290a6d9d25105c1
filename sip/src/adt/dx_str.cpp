/*
 * Grows one heap text buffer with realloc as dxStrCat and dxStrCatN append, and writes a
 * terminator after the new characters each time. reserveBelow is the only place where the capacity
 * changes.
 */
#include "adt/dx_str.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr int kInitialCapacity = 200;

// Grows the capacity by half of itself until needed is below it; one reallocation.
bool reserveBelow(DxStr* s, long needed) {
    long capacity = s->capacity;
    // Strictly below leaves room for the terminator: length plus the new characters must stay
    // under capacity. From 200, needing 450 grows the capacity to 300, then 450, then 675.
    if (needed < capacity) return true;
    while (needed >= capacity) capacity += capacity / 2;
    // capacity is kept as an int, so larger sizes are refused.
    if (capacity > 0x7fffffff) return false;
    auto* text = static_cast<char*>(std::realloc(s->text, static_cast<size_t>(capacity)));
    if (!text) return false;
    s->text = text;
    s->capacity = static_cast<int>(capacity);
    return true;
}
} // namespace

DxStr* dxStrNew() {
    auto* s = static_cast<DxStr*>(std::malloc(sizeof(DxStr)));
    if (!s) return nullptr;
    s->text = static_cast<char*>(std::malloc(kInitialCapacity));
    if (!s->text) {
        std::free(s);
        return nullptr;
    }
    s->text[0] = '\0';
    s->length = 0;
    s->capacity = kInitialCapacity;
    return s;
}

int dxStrFree(DxStr* s) {
    if (!s) return -1;
    std::free(s->text);
    std::free(s);
    return 0;
}

int dxStrClr(DxStr* s) {
    if (!s) return -1;
    s->length = 0;
    s->text[0] = '\0';
    return 0;
}

int dxStrLen(DxStr* s) { return s ? s->length : 0; }

char* dxStrAsCStr(DxStr* s) { return s ? s->text : nullptr; }

int dxStrCat(DxStr* s, const char* text) {
    if (!s || !text) return -1;
    size_t n = std::strlen(text);
    if (!reserveBelow(s, static_cast<long>(s->length) + static_cast<long>(n))) return -1;
    std::memcpy(s->text + s->length, text, n + 1);
    s->length += static_cast<int>(n);
    return 0;
}

int dxStrCatN(DxStr* s, const char* text, int n) {
    if (!s || !text) return -1;
    if (n < 0) n = 0;
    // Room is reserved for all n characters even when the text ends earlier and fewer are copied.
    if (!reserveBelow(s, static_cast<long>(s->length) + n)) return -1;
    size_t copied = strnlen(text, static_cast<size_t>(n));
    std::memcpy(s->text + s->length, text, copied);
    s->length += static_cast<int>(copied);
    // The terminator is written here because the memcpy of copied characters does not include one.
    s->text[s->length] = '\0';
    return 0;
}
