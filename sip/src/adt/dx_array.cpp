/*
 * Keeps elements in one calloc'd block of pointer slots guarded by a recursive mutex; add, delete
 * and duplicate take that lock, while reading the size or an element does not. dxElemStore,
 * dxElemCopy and dxElemRelease decide per kind whether a slot holds the caller's pointer or an int
 * cell or text copy that the array owns. Slots at size and beyond stay null, because a delete
 * clears the slot it vacates and growth copies into a zero-filled block.
 */
#include "adt/dx_array.h"

#include <cstdlib>
#include <cstring>

#include "adt/dx_elem_store.h"

namespace {
constexpr int kDefaultCapacity = 10;

bool kindValid(int kind) { return kind >= DX_ELEM_PTR && kind <= DX_ELEM_STR; }

// Called with the lock held: makes room for needed elements.
bool grow(DxArray* a, int needed) {
    // A step of 0 or less means the array never grows, so an add to a full array fails with -1.
    if (a->growthStep <= 0) return false;
    if (cxMutexLock(a->lock) != 0) return false;
    // Tries capacity plus step, then double the capacity, then exactly what is needed. With
    // capacity 10 and step 5, needing 11 gives 15, while needing 40 goes from 15 to 20 to 40.
    long capacity = static_cast<long>(a->capacity) + a->growthStep;
    if (needed >= capacity) capacity = 2L * a->capacity;
    if (needed >= capacity) capacity = needed;
    // Limits the slot count so that the block's byte size stays within the largest int.
    bool ok = capacity <= 0x7fffffff / static_cast<long>(sizeof(void*));
    void** items = ok ? static_cast<void**>(std::calloc(static_cast<size_t>(capacity), sizeof(void*))) : nullptr;
    if (items) {
        // Only the size slots in use are copied; the rest of the new block stays zero from calloc.
        std::memcpy(items, a->items, static_cast<size_t>(a->size) * sizeof(void*));
        std::free(a->items);
        a->items = items;
        a->capacity = static_cast<int>(capacity);
    }
    // A failed unlock reports failure even though the new block is already in place.
    if (cxMutexUnlock(a->lock) != 0) return false;
    return items != nullptr;
}
} // namespace

DxArray* dxArrayNew(int capacity, int growthStep, int kind) {
    auto* a = static_cast<DxArray*>(std::calloc(1, sizeof(DxArray)));
    if (!a) return nullptr;
    a->capacity = capacity > 0 ? capacity : kDefaultCapacity;
    a->growthStep = growthStep;
    a->kind = kind;
    a->items = static_cast<void**>(std::calloc(static_cast<size_t>(a->capacity), sizeof(void*)));
    a->lock = cxMutexNew(CX_MUTEX_LOCAL, 0);
    if (!a->items || !a->lock) {
        cxMutexFree(a->lock);
        std::free(a->items);
        std::free(a);
        return nullptr;
    }
    return a;
}

void dxArrayFree(DxArray* a, DxFreeFunc freeElement) {
    if (!a) return;
    cxMutexLock(a->lock);
    for (int i = 0; i < a->size; ++i) dxElemRelease(a->kind, a->items[i], freeElement);
    a->size = 0;
    cxMutexUnlock(a->lock);
    cxMutexFree(a->lock);
    std::free(a->items);
    std::free(a);
}

DxArray* dxArrayDup(DxArray* a, DxCopyFunc copyElement) {
    if (!a || !kindValid(a->kind)) return nullptr;
    DxArray* copy = dxArrayNew(a->capacity, a->growthStep, a->kind);
    if (!copy) return nullptr;
    if (cxMutexLock(a->lock) != 0) {
        dxArrayFree(copy, nullptr);
        return nullptr;
    }
    bool ok = true;
    for (int i = 0; i < a->size && ok; ++i) {
        // size is raised after each successful copy, so the free on failure releases only the
        // copies already made.
        ok = dxElemCopy(a->kind, a->items[i], copyElement, &copy->items[i]);
        if (ok) copy->size = i + 1;
    }
    if (cxMutexUnlock(a->lock) != 0) ok = false;
    if (!ok) {
        // Copies made so far were made for the duplicate; pointer copies belong to copyElement's
        // caller, so only the container's own cells and texts are released here.
        dxArrayFree(copy, nullptr);
        return nullptr;
    }
    return copy;
}

int dxArrayAddAt(DxArray* a, void* element, int position) {
    if (!a || position < 0) return DX_NULL_ARG;
    if (!kindValid(a->kind)) return -1;
    if (cxMutexLock(a->lock) != 0) return -1;
    int result = 0;
    void* stored = nullptr;
    // A position equal to size is allowed and appends at the end.
    if (position > a->size)
        result = DX_NULL_ARG;
    else if (a->size + 1 > a->capacity && !grow(a, a->size + 1))
        result = -1;
    else if (!dxElemStore(a->kind, element, &stored))
        result = -1;
    else {
        // For size 3 and position 1, the two pointers at 1 and 2 move to 2 and 3, leaving slot 1
        // free for the new element.
        std::memmove(a->items + position + 1, a->items + position,
                     static_cast<size_t>(a->size - position) * sizeof(void*));
        a->items[position] = stored;
        ++a->size;
    }
    if (cxMutexUnlock(a->lock) != 0) return -1;
    return result;
}

void* dxArrayGetAt(DxArray* a, int index) {
    if (!a || index < 0 || index >= a->size) return nullptr;
    // Returns the stored value itself; for ints and texts that is the array's own cell or copy,
    // which the array still owns.
    return a->items[index];
}

void* dxArrayDelAt(DxArray* a, int index) {
    if (!a || index < 0 || !kindValid(a->kind)) return nullptr;
    if (cxMutexLock(a->lock) != 0) return nullptr;
    void* element = nullptr;
    if (index < a->size) {
        // The element is handed out without release, so for ints and texts the caller now owns the
        // cell or copy and must free it.
        element = a->items[index];
        std::memmove(a->items + index, a->items + index + 1,
                     static_cast<size_t>(a->size - index - 1) * sizeof(void*));
        // Clears the vacated last slot so that slots past size stay null.
        a->items[--a->size] = nullptr;
    }
    if (cxMutexUnlock(a->lock) != 0) return nullptr;
    return element;
}

int dxArrayGetSize(DxArray* a) { return a ? a->size : 0; }
