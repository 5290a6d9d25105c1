/*
 * Keeps elements in a doubly linked chain of calloc'd nodes under a recursive mutex, and
 * unlinkElement and dxLstPutTail keep head, tail and size updated together. Elements enter only at
 * the tail and leave from the head or from any position, so the list serves as a queue. Removing
 * an element frees its node and gives the stored data, including an owned int cell or text copy,
 * to the caller.
 */
#include "adt/dx_lst.h"

#include <cstdlib>

#include "adt/dx_elem_store.h"
#include "cx/cx_log.h"

namespace {
constexpr const char* kSourceName = "sip/src/adt/dx_lst";

DxLstElm* lstElmNew(void* data) {
    auto* e = static_cast<DxLstElm*>(std::calloc(1, sizeof(DxLstElm)));
    if (e) e->data = data;
    return e;
}

// With the lock held: the element at position, or null (logged when the trace switch is on).
DxLstElm* elementAt(DxLst* l, int position, int line) {
    // Out-of-range positions are logged only when trace is on; the caller gets null either way.
    if (position < 0 || position >= l->size) {
        if (l->trace) cxLogPrintf(2, "%s,dxLstGetAt() %d:position>=size_ or position<0.\n", kSourceName, line);
        return nullptr;
    }
    DxLstElm* e = l->head;
    // Walks from the head one node at a time, so position 3 takes three steps along next.
    for (int i = 0; i < position && e; ++i) e = e->next;
    return e;
}

// With the lock held: takes e out of the list, keeping head, tail and neighbours consistent.
void* unlinkElement(DxLst* l, DxLstElm* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        l->head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        l->tail = e->prev;
    --l->size;
    // The node is freed, but its data is returned untouched for the caller to keep or release.
    void* data = e->data;
    std::free(e);
    return data;
}
} // namespace

DxLst* dxLstNew(int kind) {
    auto* l = static_cast<DxLst*>(std::calloc(1, sizeof(DxLst)));
    if (!l) return nullptr;
    l->kind = kind;
    l->lock = cxMutexNew(CX_MUTEX_LOCAL, 0);
    if (!l->lock) {
        std::free(l);
        return nullptr;
    }
    return l;
}

void dxLstFree(DxLst* l, DxFreeFunc freeElement) {
    if (!l) return;
    cxMutexLock(l->lock);
    while (l->head) dxElemRelease(l->kind, unlinkElement(l, l->head), freeElement);
    cxMutexUnlock(l->lock);
    cxMutexFree(l->lock);
    std::free(l);
}

int dxLstGetSize(DxLst* l) {
    // -1 also comes back when the lock cannot be taken or released, not only for a null list.
    if (!l || cxMutexLock(l->lock) != 0) return -1;
    int size = l->size;
    if (cxMutexUnlock(l->lock) != 0) return -1;
    return size;
}

int dxLstPutTail(DxLst* l, void* data) {
    if (!l) return DX_NULL_ARG;
    if (cxMutexLock(l->lock) != 0) return -1;
    void* stored = nullptr;
    DxLstElm* e = nullptr;
    if (dxElemStore(l->kind, data, &stored)) {
        e = lstElmNew(stored);
        // If the node cannot be made, the int cell or text copy just made is freed; a pointer is
        // left alone because no free function is passed.
        if (!e) dxElemRelease(l->kind, stored, nullptr);
    }
    if (e) {
        e->prev = l->tail;
        if (l->tail)
            l->tail->next = e;
        else
            l->head = e;
        l->tail = e;
        ++l->size;
    } else if (l->trace) {
        cxLogPrintf(1, "<dxLstPutHead>: lstElmNew error.\n");
    }
    if (cxMutexUnlock(l->lock) != 0) return -1;
    return e ? 0 : -1;
}

void* dxLstGetHead(DxLst* l) {
    if (!l || cxMutexLock(l->lock) != 0) return nullptr;
    void* data = l->head ? unlinkElement(l, l->head) : nullptr;
    if (cxMutexUnlock(l->lock) != 0) return nullptr;
    return data;
}

void* dxLstGetAt(DxLst* l, int position) {
    if (!l || cxMutexLock(l->lock) != 0) return nullptr;
    // An empty list returns null without calling elementAt, so no trace line is written for it.
    DxLstElm* e = l->size == 0 ? nullptr : elementAt(l, position, __LINE__);
    void* data = e ? unlinkElement(l, e) : nullptr;
    if (cxMutexUnlock(l->lock) != 0) return nullptr;
    return data;
}

void* dxLstPeekAt(DxLst* l, int position) {
    if (!l || cxMutexLock(l->lock) != 0) return nullptr;
    DxLstElm* e = elementAt(l, position, __LINE__);
    void* data = e ? e->data : nullptr;
    if (cxMutexUnlock(l->lock) != 0) return nullptr;
    return data;
}
