// A locked doubly linked list of elements (pointers, ints or texts, by kind).
#pragma once

#include "adt/dx_elem.h"
#include "cx/cx_mutex.h"

struct DxLstElm {
    void* data; // the pointer, the container's int cell, or its text copy
    DxLstElm* next;
    DxLstElm* prev;
};

struct DxLst {
    DxLstElm* head; // null when empty
    int size;
    DxLstElm* tail;
    int kind;      // DxElemKind
    CxMutex* lock; // recursive
    int trace;     // when not 0, element allocation failures and bad positions are logged
};

// Null when the lock cannot be made.
DxLst* dxLstNew(int kind);
// Releases every element as dxArrayFree does, then the list.
void dxLstFree(DxLst* l, DxFreeFunc freeElement);
// Size, or -1 for a null list.
int dxLstGetSize(DxLst* l);
// Appends an element holding data (the pointer, a cell with the int, or a copy of the text).
// 0; DX_NULL_ARG for a null list; -1 when the lock fails or the element cannot be made.
int dxLstPutTail(DxLst* l, void* data);
// Removes the first element and hands its data to the caller; null for a null or empty list.
void* dxLstGetHead(DxLst* l);
// Removes the element at position (counted from the head) and hands its data to the caller.
void* dxLstGetAt(DxLst* l, int position);
// The data at position, left in place (borrowed).
void* dxLstPeekAt(DxLst* l, int position);
