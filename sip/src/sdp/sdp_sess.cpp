/*
 * Stores a whole session description: o=, c=, k= and z= records and s=, i=, u= texts as optional
 * heap copies, e= and p= texts and b= and a= records in arrays, and t= and m= descriptions as
 * owned SdpTsess and SdpMsess objects. Each field or list has a bit in flags that the
 * anonymous-namespace helpers keep in step with the stored data. The public functions pick the
 * slot, bit and release function for their line and pass the session on, so the null session check
 * happens in the helpers.
 */
#include "sdp/sdp_sess.h"

#include "adt/c_str.h"
#include "sdp/sdp_buffer.h"
#include "sdp/sdp_record_array.h"

#include <cstdlib>

namespace {
// Adapters giving sdpTsessFree and sdpMsessFree the void* form that dxArrayFree and delAt take.
void freeTsess(void* t) {
    sdpTsessFree(static_cast<SdpTsess*>(t));
}
void freeMsess(void* m) {
    sdpMsessFree(static_cast<SdpMsess*>(m));
}

// For example flags 5 cleared of bit 4 gives 1, and 5 with bit 2 set gives 7.
void setBit(SdpSess* s, int bit, bool on) {
    s->flags = on ? (s->flags | bit) : (s->flags & ~bit);
}

// A single record field with its presence bit: copy, or null to remove.
template <typename Record>
int setRecord(SdpSess* s, Record** slot, int bit, const Record* record) {
    // Callers pass a null slot when s is null, so this check comes first; the slot is replaced
    // before the bit changes, so a failed copy leaves both as they were, while a null record frees
    // the slot and clears the bit.
    if (!s) return SDP_ERR_NULL_ARG;
    if (sdpRecordReplace(slot, record) != 0) return -1;
    setBit(s, bit, record != nullptr);
    return 0;
}

template <typename Record>
int getRecord(const SdpSess* s, const Record* stored, int bit, Record* record, int absent) {
    if (!s || !record) return SDP_ERR_NULL_ARG;
    // Both the bit and the pointer must say present; otherwise the caller's absent code is
    // returned and *record is untouched.
    if (!(s->flags & bit) || !stored) return absent;
    *record = *stored;
    return 0;
}

int setText(SdpSess* s, char** slot, int bit, const char* text) {
    if (!s) return SDP_ERR_NULL_ARG;
    char* copy = nullptr;
    // The copy is made before the old text is freed, so a failed duplicate changes nothing; a null
    // text removes the field, and the bit follows whether a copy was stored.
    if (text && !(copy = cStrDup(text))) return -1;
    std::free(*slot);
    *slot = copy;
    setBit(s, bit, copy != nullptr);
    return 0;
}

int getText(const SdpSess* s, const char* text, int bit, char* buffer, int* size) {
    if (!s) return SDP_ERR_NULL_ARG;
    // A clear bit makes the text absent even if the slot holds one: empty buffer, size 0 and 5001.
    return sdpBufferGetText((s->flags & bit) ? text : nullptr, buffer, size);
}

// Lists with a presence bit that is set while the list is not empty.
int addTextAt(SdpSess* s, DxArray* list, int bit, const char* text, int index) {
    if (!s || !text) return SDP_ERR_NULL_ARG;
    // The text goes to dxArrayAddAt unchanged, with const cast away for its parameter; the bit is
    // set only after a successful insertion.
    if (dxArrayAddAt(list, const_cast<char*>(text), index) != 0) return -1;
    setBit(s, bit, true);
    return 0;
}

int getTextAt(const SdpSess* s, DxArray* list, int index, char* buffer, int* size) {
    if (!s) return SDP_ERR_NULL_ARG;
    // No bit check here: when dxArrayGetAt yields null for the index, the text counts as absent,
    // giving an empty buffer and 5001.
    return sdpBufferGetText(static_cast<const char*>(dxArrayGetAt(list, index)), buffer, size);
}

// Removes the element at index, releasing it with release. -1 when the list is marked empty or the
// index is out of range.
int delAt(SdpSess* s, DxArray* list, int bit, int index, DxFreeFunc release) {
    if (!s) return SDP_ERR_NULL_ARG;
    // A clear bit fails before the bounds check, and the bit is cleared once the last element
    // goes, so it marks a non-empty list.
    if (!(s->flags & bit)) return -1;
    if (index < 0 || index >= dxArrayGetSize(list)) return -1;
    void* element = dxArrayDelAt(list, index);
    if (!element) return -1;
    // release is chosen per list by the public callers below.
    release(element);
    if (dxArrayGetSize(list) == 0) setBit(s, bit, false);
    return 0;
}

template <typename Record>
int addRecordAt(SdpSess* s, DxArray* list, int bit, const Record* record, int index) {
    if (!s || !record) return SDP_ERR_NULL_ARG;
    if (sdpRecordArrayAdd(list, record, index) != 0) return -1;
    setBit(s, bit, true);
    return 0;
}

template <typename Record>
int getRecordAt(const SdpSess* s, DxArray* list, int bit, int index, Record* record) {
    if (!s || !record) return SDP_ERR_NULL_ARG;
    // Unlike getTextAt, a clear bit gives -1 before the index is looked at.
    if (!(s->flags & bit)) return -1;
    return sdpRecordArrayGet(list, index, record);
}

// Stores the duplicate made by dup; it is freed again when the array refuses it.
template <typename Desc>
int addDescAt(SdpSess* s, DxArray* list, int bit, const Desc* desc, int index, Desc* (*dup)(const Desc*),
              void (*release)(Desc*)) {
    if (!s || !desc) return SDP_ERR_NULL_ARG;
    // The session stores its own duplicate, never the caller's object; a refused insertion
    // releases the duplicate and leaves the bit as it was.
    Desc* copy = dup(desc);
    if (!copy) return -1;
    if (dxArrayAddAt(list, copy, index) != 0) {
        release(copy);
        return -1;
    }
    setBit(s, bit, true);
    return 0;
}
} // namespace

SdpSess* sdpSessNew() {
    auto* s = static_cast<SdpSess*>(std::calloc(1, sizeof(SdpSess)));
    if (!s) return nullptr;
    s->emails = dxArrayNew(SDP_ARRAY_CAPACITY, SDP_ARRAY_STEP, DX_ELEM_STR);
    s->phones = dxArrayNew(SDP_ARRAY_CAPACITY, SDP_ARRAY_STEP, DX_ELEM_STR);
    s->bandwidths = sdpRecordArrayNew();
    s->attributes = sdpRecordArrayNew();
    s->times = sdpRecordArrayNew();
    s->media = sdpRecordArrayNew();
    // Any failed creation frees the partial session through sdpSessFree; calloc left its other
    // pointers null.
    if (!s->emails || !s->phones || !s->bandwidths || !s->attributes || !s->times || !s->media) {
        sdpSessFree(s);
        return nullptr;
    }
    return s;
}

void sdpSessFree(SdpSess* s) {
    if (!s) return;
    std::free(s->origin);
    std::free(s->name);
    std::free(s->info);
    std::free(s->uri);
    // The text arrays get no release function, record arrays free each element, and times and
    // media run the description destructors.
    dxArrayFree(s->emails, nullptr);
    dxArrayFree(s->phones, nullptr);
    std::free(s->connection);
    std::free(s->key);
    sdpRecordArrayFree(s->bandwidths);
    std::free(s->zone);
    sdpRecordArrayFree(s->attributes);
    dxArrayFree(s->times, freeTsess);
    dxArrayFree(s->media, freeMsess);
    std::free(s);
}

int sdpSessSetTv(SdpSess* s, uint16_t version) {
    if (!s) return SDP_ERR_NULL_ARG;
    s->version = version;
    return 0;
}

int sdpSessGetTv(const SdpSess* s, uint16_t* version) {
    if (!s || !version) return SDP_ERR_NULL_ARG;
    *version = s->version;
    return 0;
}

int sdpSessSetTo(SdpSess* s, const SdpTo* r) {
    // The s ? ... : nullptr guard avoids reading through a null session; setRecord then returns
    // 1001 without touching the slot.
    return setRecord(s, s ? &s->origin : nullptr, SDP_SESS_TO, r);
}
int sdpSessGetTo(const SdpSess* s, SdpTo* r) {
    // o= reports absence as 5001, while the c=, k= and z= getters report -1.
    return getRecord(s, s ? s->origin : nullptr, SDP_SESS_TO, r, SDP_ERR_ABSENT);
}
int sdpSessSetTc(SdpSess* s, const SdpTc* r) {
    return setRecord(s, s ? &s->connection : nullptr, SDP_SESS_TC, r);
}
int sdpSessGetTc(const SdpSess* s, SdpTc* r) {
    return getRecord(s, s ? s->connection : nullptr, SDP_SESS_TC, r, -1);
}
int sdpSessSetTk(SdpSess* s, const SdpTk* r) {
    return setRecord(s, s ? &s->key : nullptr, SDP_SESS_TK, r);
}
int sdpSessGetTk(const SdpSess* s, SdpTk* r) {
    return getRecord(s, s ? s->key : nullptr, SDP_SESS_TK, r, -1);
}
int sdpSessSetTz(SdpSess* s, const SdpTz* r) {
    return setRecord(s, s ? &s->zone : nullptr, SDP_SESS_TZ, r);
}
int sdpSessGetTz(const SdpSess* s, SdpTz* r) {
    return getRecord(s, s ? s->zone : nullptr, SDP_SESS_TZ, r, -1);
}

int sdpSessSetTs(SdpSess* s, const char* t) {
    return setText(s, s ? &s->name : nullptr, SDP_SESS_TS, t);
}
int sdpSessGetTs(const SdpSess* s, char* b, int* n) {
    return getText(s, s ? s->name : nullptr, SDP_SESS_TS, b, n);
}
int sdpSessSetTi(SdpSess* s, const char* t) {
    return setText(s, s ? &s->info : nullptr, SDP_SESS_TI, t);
}
int sdpSessGetTi(const SdpSess* s, char* b, int* n) {
    return getText(s, s ? s->info : nullptr, SDP_SESS_TI, b, n);
}
int sdpSessSetTu(SdpSess* s, const char* t) {
    return setText(s, s ? &s->uri : nullptr, SDP_SESS_TU, t);
}
int sdpSessGetTu(const SdpSess* s, char* b, int* n) {
    return getText(s, s ? s->uri : nullptr, SDP_SESS_TU, b, n);
}

int sdpSessAddTeAt(SdpSess* s, const char* text, int index) {
    return addTextAt(s, s ? s->emails : nullptr, SDP_SESS_TE, text, index);
}
int sdpSessGetTeAt(const SdpSess* s, int index, char* buffer, int* size) {
    return getTextAt(s, s ? s->emails : nullptr, index, buffer, size);
}
int sdpSessDelTeAt(SdpSess* s, int index) {
    return delAt(s, s ? s->emails : nullptr, SDP_SESS_TE, index, std::free);
}
// The count comes straight from the array, independent of the bit.
int sdpSessGetTeSize(const SdpSess* s) {
    return s ? dxArrayGetSize(s->emails) : 0;
}

int sdpSessAddTpAt(SdpSess* s, const char* text, int index) {
    return addTextAt(s, s ? s->phones : nullptr, SDP_SESS_TP, text, index);
}
int sdpSessGetTpAt(const SdpSess* s, int index, char* buffer, int* size) {
    return getTextAt(s, s ? s->phones : nullptr, index, buffer, size);
}
int sdpSessDelTpAt(SdpSess* s, int index) {
    return delAt(s, s ? s->phones : nullptr, SDP_SESS_TP, index, std::free);
}
int sdpSessGetTpSize(const SdpSess* s) {
    return s ? dxArrayGetSize(s->phones) : 0;
}

int sdpSessAddTbAt(SdpSess* s, const SdpTb* record, int index) {
    return addRecordAt(s, s ? s->bandwidths : nullptr, SDP_SESS_TB, record, index);
}
int sdpSessGetTbAt(const SdpSess* s, int index, SdpTb* record) {
    return getRecordAt(s, s ? s->bandwidths : nullptr, SDP_SESS_TB, index, record);
}
int sdpSessDelTbAt(SdpSess* s, int index) {
    return delAt(s, s ? s->bandwidths : nullptr, SDP_SESS_TB, index, std::free);
}
int sdpSessGetTbSize(const SdpSess* s) {
    return s ? dxArrayGetSize(s->bandwidths) : 0;
}

int sdpSessAddTaAt(SdpSess* s, const SdpTa* record, int index) {
    return addRecordAt(s, s ? s->attributes : nullptr, SDP_SESS_TA, record, index);
}
int sdpSessGetTaAt(const SdpSess* s, int index, SdpTa* record) {
    return getRecordAt(s, s ? s->attributes : nullptr, SDP_SESS_TA, index, record);
}
int sdpSessDelTaAt(SdpSess* s, int index) {
    return delAt(s, s ? s->attributes : nullptr, SDP_SESS_TA, index, std::free);
}
int sdpSessGetTaSize(const SdpSess* s) {
    return s ? dxArrayGetSize(s->attributes) : 0;
}

int sdpSessAddTsessAt(SdpSess* s, const SdpTsess* tsess, int index) {
    // The description is copied by sdpTsessDup, so the caller keeps and frees its own.
    return addDescAt(s, s ? s->times : nullptr, SDP_SESS_TT, tsess, index, sdpTsessDup, sdpTsessFree);
}
SdpTsess* sdpSessGetTsessAt(const SdpSess* s, int index) {
    // Unlike the other getters this lends the stored description itself, with no bit check:
    // changes through it alter the session, and it goes away when the element is deleted or the
    // session freed.
    return s ? static_cast<SdpTsess*>(dxArrayGetAt(s->times, index)) : nullptr;
}
int sdpSessDelTsessAt(SdpSess* s, int index) {
    // Deleting the last t= description clears SDP_SESS_TT.
    return delAt(s, s ? s->times : nullptr, SDP_SESS_TT, index, freeTsess);
}
int sdpSessGetTsessSize(const SdpSess* s) {
    return s ? dxArrayGetSize(s->times) : 0;
}

int sdpSessAddMsessAt(SdpSess* s, const SdpMsess* msess, int index) {
    return addDescAt(s, s ? s->media : nullptr, SDP_SESS_TM, msess, index, sdpMsessDup, sdpMsessFree);
}
SdpMsess* sdpSessGetMsessAt(const SdpSess* s, int index) {
    // Lends the stored m= description, as sdpSessGetTsessAt does for t=.
    return s ? static_cast<SdpMsess*>(dxArrayGetAt(s->media, index)) : nullptr;
}
int sdpSessDelMsessAt(SdpSess* s, int index) {
    return delAt(s, s ? s->media : nullptr, SDP_SESS_TM, index, freeMsess);
}
int sdpSessGetMsessSize(const SdpSess* s) {
    return s ? dxArrayGetSize(s->media) : 0;
}
