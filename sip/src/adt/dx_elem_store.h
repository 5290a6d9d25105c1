// How the containers keep, copy and release an element of each kind.
#pragma once

#include "adt/dx_elem.h"

// Makes what the container stores for element: the pointer itself, a new cell holding the int it points
// to (0 for null), or a copy of the text (null for null). False when a cell or copy cannot be made or
// the kind is not one of the three.
bool dxElemStore(int kind, void* element, void** stored);
// Releases a stored element: frees the container's own cell or copy, or hands a pointer to freeElement.
void dxElemRelease(int kind, void* element, DxFreeFunc freeElement);
// Makes the copy of a stored element that a duplicate container keeps. False as dxElemStore.
bool dxElemCopy(int kind, void* element, DxCopyFunc copyElement, void** copy);
