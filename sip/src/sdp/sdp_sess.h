// A session description in memory: every line of the text form, with an accessor for each field.
// Add and set operations copy what they are given; record getters copy out; the time and media
// description getters lend the stored description until it is deleted or the session freed.
#pragma once

#include "adt/dx_array.h"
#include "sdp/sdp_msess.h"
#include "sdp/sdp_records.h"
#include "sdp/sdp_result.h"
#include "sdp/sdp_tsess.h"

// Presence bits of SdpSess::flags (lists: not empty).
enum SdpSessFlags {
    SDP_SESS_TO = 0x1,
    SDP_SESS_TS = 0x2,
    SDP_SESS_TI = 0x4,
    SDP_SESS_TU = 0x8,
    SDP_SESS_TE = 0x10,
    SDP_SESS_TP = 0x20,
    SDP_SESS_TC = 0x40,
    SDP_SESS_TB = 0x80,
    SDP_SESS_TT = 0x100,
    SDP_SESS_TZ = 0x200,
    SDP_SESS_TK = 0x400,
    SDP_SESS_TA = 0x800,
    SDP_SESS_TM = 0x1000,
};

struct SdpSess {
    int flags; // SdpSessFlags
    uint16_t version;
    SdpTo* origin;
    char* name;      // s=
    char* info;      // i=
    char* uri;       // u=
    DxArray* emails; // DX_ELEM_STR
    DxArray* phones; // DX_ELEM_STR
    SdpTc* connection;
    SdpTk* key;
    DxArray* bandwidths; // SdpTb records, owned
    SdpTz* zone;
    DxArray* attributes; // SdpTa records, owned
    DxArray* times;      // SdpTsess, owned
    DxArray* media;      // SdpMsess, owned
};

// Empty session: version 0, nothing present. Null when memory runs out.
SdpSess* sdpSessNew();
void sdpSessFree(SdpSess* s);

int sdpSessSetTv(SdpSess* s, uint16_t version);
int sdpSessGetTv(const SdpSess* s, uint16_t* version);

// Records: copy, or null to remove. Getters return 1001 for a null argument; an absent o= gives 5001,
// an absent c=, k= or z= gives -1.
int sdpSessSetTo(SdpSess* s, const SdpTo* record);
int sdpSessGetTo(const SdpSess* s, SdpTo* record);
int sdpSessSetTc(SdpSess* s, const SdpTc* record);
int sdpSessGetTc(const SdpSess* s, SdpTc* record);
int sdpSessSetTk(SdpSess* s, const SdpTk* record);
int sdpSessGetTk(const SdpSess* s, SdpTk* record);
int sdpSessSetTz(SdpSess* s, const SdpTz* record);
int sdpSessGetTz(const SdpSess* s, SdpTz* record);

// s=, i=, u=: copy, or null to remove. Getters: absent gives an empty buffer, size 0 and 5001; a text
// shorter than *size is copied with its NUL, *size becomes its length, 0; otherwise the first *size - 1
// characters are copied, *size becomes length + 1 and the result is 5002.
int sdpSessSetTs(SdpSess* s, const char* text);
int sdpSessGetTs(const SdpSess* s, char* buffer, int* size);
int sdpSessSetTi(SdpSess* s, const char* text);
int sdpSessGetTi(const SdpSess* s, char* buffer, int* size);
int sdpSessSetTu(SdpSess* s, const char* text);
int sdpSessGetTu(const SdpSess* s, char* buffer, int* size);

// e= and p= lists. Add inserts a copy at index (0 .. size): -1 when the array refuses. Get fills buffer
// as the text getters (5001 for an index out of range). Del: -1 when the list is empty or the index out
// of range.
int sdpSessAddTeAt(SdpSess* s, const char* text, int index);
int sdpSessGetTeAt(const SdpSess* s, int index, char* buffer, int* size);
int sdpSessDelTeAt(SdpSess* s, int index);
int sdpSessGetTeSize(const SdpSess* s);
int sdpSessAddTpAt(SdpSess* s, const char* text, int index);
int sdpSessGetTpAt(const SdpSess* s, int index, char* buffer, int* size);
int sdpSessDelTpAt(SdpSess* s, int index);
int sdpSessGetTpSize(const SdpSess* s);

// b= and a= lists of records, copied. Get and Del: -1 when the list is empty or the index out of range.
int sdpSessAddTbAt(SdpSess* s, const SdpTb* record, int index);
int sdpSessGetTbAt(const SdpSess* s, int index, SdpTb* record);
int sdpSessDelTbAt(SdpSess* s, int index);
int sdpSessGetTbSize(const SdpSess* s);
int sdpSessAddTaAt(SdpSess* s, const SdpTa* record, int index);
int sdpSessGetTaAt(const SdpSess* s, int index, SdpTa* record);
int sdpSessDelTaAt(SdpSess* s, int index);
int sdpSessGetTaSize(const SdpSess* s);

// Time and media descriptions: Add stores a duplicate (the caller keeps its own); -1 when it cannot.
// Get lends the stored description, or null.
int sdpSessAddTsessAt(SdpSess* s, const SdpTsess* tsess, int index);
SdpTsess* sdpSessGetTsessAt(const SdpSess* s, int index);
int sdpSessDelTsessAt(SdpSess* s, int index);
int sdpSessGetTsessSize(const SdpSess* s);
int sdpSessAddMsessAt(SdpSess* s, const SdpMsess* msess, int index);
SdpMsess* sdpSessGetMsessAt(const SdpSess* s, int index);
int sdpSessDelMsessAt(SdpSess* s, int index);
int sdpSessGetMsessSize(const SdpSess* s);
