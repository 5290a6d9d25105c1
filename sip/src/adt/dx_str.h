// A growable, NUL-terminated text buffer; every printer of the stack appends to one.
// A DxStr belongs to one thread: it has no lock.
#pragma once

struct DxStr {
    char* text;   // always NUL-terminated
    int length;   // characters in use, without the terminator
    int capacity; // size of the buffer; 200 when created, grows by half of itself
};

DxStr* dxStrNew();
int dxStrFree(DxStr* s);
int dxStrClr(DxStr* s);
int dxStrLen(DxStr* s);
// Borrowed; valid until the next append or the free.
char* dxStrAsCStr(DxStr* s);
// Appends the whole text. 0; -1 when s or text is null or memory runs out.
int dxStrCat(DxStr* s, const char* text);
// Appends at most n characters, stopping early at the text's terminator. 0; -1 as dxStrCat.
int dxStrCatN(DxStr* s, const char* text, int n);
