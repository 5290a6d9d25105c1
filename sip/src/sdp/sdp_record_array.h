// Line records owned by a session or a description: each element is a heap copy of the
// record, released with free().
#pragma once

#include "adt/dx_array.h"
#include "sdp/sdp_result.h"

#include <cstdlib>
#include <cstring>

// Capacity and growth step of every array of the library.
constexpr int SDP_ARRAY_CAPACITY = 8;
constexpr int SDP_ARRAY_STEP = 4;

inline DxArray* sdpRecordArrayNew() {
    return dxArrayNew(SDP_ARRAY_CAPACITY, SDP_ARRAY_STEP, DX_ELEM_PTR);
}

inline void sdpRecordArrayFree(DxArray* a) {
    dxArrayFree(a, std::free);
}

template <typename Record>
void* sdpRecordCopy(void* record) {
    auto* copy = static_cast<Record*>(std::malloc(sizeof(Record)));
    if (copy) std::memcpy(copy, record, sizeof(Record));
    return copy;
}

// Replaces *slot with a heap copy of record, or removes it for null. 0, or -1 when memory runs out.
template <typename Record>
int sdpRecordReplace(Record** slot, const Record* record) {
    Record* copy = nullptr;
    if (record && !(copy = static_cast<Record*>(sdpRecordCopy<Record>(const_cast<Record*>(record)))))
        return -1;
    std::free(*slot);
    *slot = copy;
    return 0;
}

template <typename Record>
DxArray* sdpRecordArrayDup(DxArray* a) {
    // dxArrayDup leaves the elements copied so far to their owner when it fails: free them here.
    DxArray* copy = dxArrayDup(a, sdpRecordCopy<Record>);
    if (!copy) return nullptr;
    for (int i = 0; i < copy->size; ++i)
        if (!copy->items[i]) {
            sdpRecordArrayFree(copy);
            return nullptr;
        }
    return copy;
}

// 0; -1 when the array refuses or memory runs out.
template <typename Record>
int sdpRecordArrayAdd(DxArray* a, const Record* record, int index) {
    void* copy = sdpRecordCopy<Record>(const_cast<Record*>(record));
    if (!copy) return -1;
    if (dxArrayAddAt(a, copy, index) != 0) {
        std::free(copy);
        return -1;
    }
    return 0;
}

// 0; -1 for an index out of range.
template <typename Record>
int sdpRecordArrayGet(DxArray* a, int index, Record* record) {
    const void* stored = dxArrayGetAt(a, index);
    if (!stored) return -1;
    std::memcpy(record, stored, sizeof(Record));
    return 0;
}

// 0; -1 for an index out of range.
inline int sdpRecordArrayDel(DxArray* a, int index) {
    void* stored = dxArrayDelAt(a, index);
    if (!stored) return -1;
    std::free(stored);
    return 0;
}
