/*
 * Turns a caller's element into what a container stores and releases it again. Pointers pass
 * through unchanged, ints go into malloc'd cells and texts into strdup copies. Release therefore
 * frees only those two owned kinds and hands pointers to the caller's function.
 */
#include "adt/dx_elem_store.h"

#include <cstdlib>
#include <cstring>

bool dxElemStore(int kind, void* element, void** stored) {
    switch (kind) {
    case DX_ELEM_PTR:
        *stored = element;
        return true;
    case DX_ELEM_INT: {
        auto* cell = static_cast<int*>(std::malloc(sizeof(int)));
        if (!cell) return false;
        *cell = element ? *static_cast<int*>(element) : 0;
        *stored = cell;
        return true;
    }
    case DX_ELEM_STR:
        *stored = element ? strdup(static_cast<const char*>(element)) : nullptr;
        // A null text is stored as null and counts as success; only a failed strdup of a real text
        // returns false.
        return !element || *stored;
    default:
        return false;
    }
}

void dxElemRelease(int kind, void* element, DxFreeFunc freeElement) {
    if (kind == DX_ELEM_INT || kind == DX_ELEM_STR)
        std::free(element);
    else if (kind == DX_ELEM_PTR && freeElement && element)
        freeElement(element);
}

bool dxElemCopy(int kind, void* element, DxCopyFunc copyElement, void** copy) {
    if (kind == DX_ELEM_PTR) {
        *copy = copyElement ? copyElement(element) : element;
        return true;
    }
    return dxElemStore(kind, element, copy);
}
