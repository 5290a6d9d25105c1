/*
 * Keeps one media description: the m= record by value, i=, b= and k= as optional heap copies, and
 * c= and a= records in arrays through the sdp_record_array helpers. Setters and adders store
 * copies and getters copy out, so the caller keeps what it passes. New and Dup hand a partly built
 * object to sdpMsessFree when an allocation fails.
 */
#include "sdp/sdp_msess.h"

#include "adt/c_str.h"
#include "sdp/sdp_buffer.h"
#include "sdp/sdp_record_array.h"

#include <cstdlib>
#include <cstring>

SdpMsess* sdpMsessNew() {
    auto* m = static_cast<SdpMsess*>(std::calloc(1, sizeof(SdpMsess)));
    if (!m) return nullptr;
    m->connections = sdpRecordArrayNew();
    m->attributes = sdpRecordArrayNew();
    // calloc left info, bandwidth and key null, so freeing them in sdpMsessFree does nothing.
    if (!m->connections || !m->attributes) {
        sdpMsessFree(m);
        return nullptr;
    }
    return m;
}

SdpMsess* sdpMsessDup(const SdpMsess* m) {
    if (!m) return nullptr;
    auto* copy = static_cast<SdpMsess*>(std::calloc(1, sizeof(SdpMsess)));
    if (!copy) return nullptr;
    // SdpTm holds no pointers, so assignment copies the m= record whole.
    copy->media = m->media;
    copy->connections = sdpRecordArrayDup<SdpTc>(m->connections);
    copy->attributes = sdpRecordArrayDup<SdpTa>(m->attributes);
    bool ok = copy->connections && copy->attributes;
    // Each step runs only if all earlier ones succeeded; a null info stays null and is not a
    // failure.
    if (ok && m->info) ok = (copy->info = cStrDup(m->info)) != nullptr;
    // With a null source sdpRecordReplace stores null and returns 0, so an absent b= or k= stays
    // absent in the copy.
    if (ok)
        ok = sdpRecordReplace(&copy->bandwidth, m->bandwidth) == 0 &&
             sdpRecordReplace(&copy->key, m->key) == 0;
    if (!ok) {
        sdpMsessFree(copy);
        return nullptr;
    }
    return copy;
}

void sdpMsessFree(SdpMsess* m) {
    if (!m) return;
    std::free(m->info);
    std::free(m->bandwidth);
    std::free(m->key);
    sdpRecordArrayFree(m->connections);
    sdpRecordArrayFree(m->attributes);
    std::free(m);
}

int sdpMsessSetTm(SdpMsess* m, const SdpTm* record) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    m->media = *record;
    return 0;
}

int sdpMsessGetTm(const SdpMsess* m, SdpTm* record) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    *record = m->media;
    return 0;
}

int sdpMsessSetTi(SdpMsess* m, const char* text) {
    if (!m) return SDP_ERR_NULL_ARG;
    char* copy = nullptr;
    // The copy is made before the old text is freed, so a failed duplicate leaves the previous i=
    // in place; a null text removes it.
    if (text && !(copy = cStrDup(text))) return -1;
    std::free(m->info);
    m->info = copy;
    return 0;
}

int sdpMsessGetTi(const SdpMsess* m, char* buffer, int* size) {
    if (!m) return SDP_ERR_NULL_ARG;
    return sdpBufferGetText(m->info, buffer, size);
}

int sdpMsessSetTb(SdpMsess* m, const SdpTb* record) {
    if (!m) return SDP_ERR_NULL_ARG;
    return sdpRecordReplace(&m->bandwidth, record);
}

int sdpMsessGetTb(const SdpMsess* m, SdpTb* record) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    // A missing b= leaves *record untouched.
    if (!m->bandwidth) return SDP_ERR_ABSENT;
    *record = *m->bandwidth;
    return 0;
}

int sdpMsessSetTk(SdpMsess* m, const SdpTk* record) {
    if (!m) return SDP_ERR_NULL_ARG;
    return sdpRecordReplace(&m->key, record);
}

int sdpMsessGetTk(const SdpMsess* m, SdpTk* record) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    if (!m->key) return SDP_ERR_ABSENT;
    *record = *m->key;
    return 0;
}

int sdpMsessAddTcAt(SdpMsess* m, const SdpTc* record, int index) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    // The index goes to the array unchecked; sdpRecordArrayAdd frees its copy when dxArrayAddAt
    // refuses it.
    return sdpRecordArrayAdd(m->connections, record, index);
}

int sdpMsessGetTcAt(const SdpMsess* m, int index, SdpTc* record) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayGet(m->connections, index, record);
}

int sdpMsessDelTcAt(SdpMsess* m, int index) {
    if (!m) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayDel(m->connections, index);
}

int sdpMsessGetTcSize(const SdpMsess* m) {
    // A null description counts as having no connections.
    return m ? dxArrayGetSize(m->connections) : 0;
}

int sdpMsessAddTaAt(SdpMsess* m, const SdpTa* record, int index) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayAdd(m->attributes, record, index);
}

int sdpMsessGetTaAt(const SdpMsess* m, int index, SdpTa* record) {
    if (!m || !record) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayGet(m->attributes, index, record);
}

int sdpMsessDelTaAt(SdpMsess* m, int index) {
    if (!m) return SDP_ERR_NULL_ARG;
    return sdpRecordArrayDel(m->attributes, index);
}

int sdpMsessGetTaSize(const SdpMsess* m) {
    return m ? dxArrayGetSize(m->attributes) : 0;
}
