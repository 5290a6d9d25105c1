// A locked array of elements (pointers, ints or texts, by kind), grown by a fixed step.
#pragma once

#include "adt/dx_elem.h"
#include "cx/cx_mutex.h"

struct DxArray {
    void** items;   // zero-filled when created or grown
    int size;       // elements in use, at 0 .. size-1
    int capacity;   // slots in items; 10 when 0 or less was asked
    int growthStep; // slots added when full; 0 or less: the array never grows
    int kind;       // DxElemKind
    CxMutex* lock;  // recursive: growing takes it again
};

// Null when the lock cannot be made.
DxArray* dxArrayNew(int capacity, int growthStep, int kind);
// Releases every element (cells and text copies freed; pointers handed to freeElement when given).
void dxArrayFree(DxArray* a, DxFreeFunc freeElement);
// Same capacity, step, size and kind; elements copied (pointers through copyElement, or shared).
DxArray* dxArrayDup(DxArray* a, DxCopyFunc copyElement);
// Stores element at position (0 .. size), moving the rest up. 0; DX_NULL_ARG for a null array or a
// position out of range; -1 for a bad kind, a lock failure, or a full array that does not grow.
int dxArrayAddAt(DxArray* a, void* element, int position);
// Borrowed element, or null for a null array or an index out of range. Takes no lock.
void* dxArrayGetAt(DxArray* a, int index);
// Removes the element at index and hands it (its cell or text copy) to the caller; null on failure.
void* dxArrayDelAt(DxArray* a, int index);
int dxArrayGetSize(DxArray* a);
