// Element kinds shared by DxArray and DxLst: the kind decides who owns an element.
#pragma once

enum DxElemKind {
    DX_ELEM_PTR = 0, // a pointer owned by the caller
    DX_ELEM_INT = 1, // an int, kept by the container in a cell of its own
    DX_ELEM_STR = 2, // a text, of which the container keeps its own copy
};

// Result of array and list operations given a null container or a position out of range.
constexpr int DX_NULL_ARG = 1001;

using DxFreeFunc = void (*)(void* element);
using DxCopyFunc = void* (*)(void* element);
