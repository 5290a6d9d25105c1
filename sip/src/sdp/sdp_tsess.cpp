/*
 * Keeps a time description in calloc'd memory: the t= record by value, and the r= records in a
 * record array that New and Dup create and Free releases. When the array cannot be made, New and
 * Dup free the struct and return null, so each non-null result has its array. The t= setter and
 * getter copy whole records; r= access goes through the record-array helpers, which apply their
 * own index rules.
 */
#include "sdp/sdp_tsess.h"

#include "sdp/sdp_record_array.h"

#include <cstdlib>
#include <cstring>

SdpTsess* sdpTsessNew() {
    auto* t = static_cast<SdpTsess*>(std::calloc(1, sizeof(SdpTsess)));
    if (!t) return nullptr;
    // A new description prints as "t=0 0"; start and stop are stored as text.
    std::strcpy(t->time.start, "0");
    std::strcpy(t->time.stop, "0");
    t->repeats = sdpRecordArrayNew();
    if (!t->repeats) {
        std::free(t);
        return nullptr;
    }
    return t;
}

SdpTsess* sdpTsessDup(const SdpTsess* t) {
    if (!t) return nullptr;
    auto* copy = static_cast<SdpTsess*>(std::calloc(1, sizeof(SdpTsess)));
    if (!copy) return nullptr;
    copy->time = t->time;
    // Copies each r= record through the SdpTr-typed duplicate.
    copy->repeats = sdpRecordArrayDup<SdpTr>(t->repeats);
    if (!copy->repeats) {
        std::free(copy);
        return nullptr;
    }
    return copy;
}

void sdpTsessFree(SdpTsess* t) {
    if (!t) return;
    sdpRecordArrayFree(t->repeats);
    std::free(t);
}

int sdpTsessSetTt(SdpTsess* t, const SdpTt* record) {
    if (!t || !record) return SDP_ERR_NULL_ARG;
    t->time = *record;
    return 0;
}

int sdpTsessGetTt(const SdpTsess* t, SdpTt* record) {
    if (!t || !record) return SDP_ERR_NULL_ARG;
    *record = t->time;
    return 0;
}

int sdpTsessAddTrAt(SdpTsess* t, const SdpTr* record, int index) {
    if (!t || !record) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayAdd(t->repeats, record, index);
}

int sdpTsessGetTrAt(const SdpTsess* t, int index, SdpTr* record) {
    if (!t || !record) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayGet(t->repeats, index, record);
}

int sdpTsessDelTrAt(SdpTsess* t, int index) {
    if (!t) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayDel(t->repeats, index);
}

int sdpTsessGetTrSize(const SdpTsess* t) {
    // A null description counts as having no r= records.
    return t ? dxArrayGetSize(t->repeats) : 0;
}
