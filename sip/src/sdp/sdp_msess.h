// A media description: one m= line with its i=, c=, b=, k= and a= lines.
#pragma once

#include "adt/dx_array.h"
#include "sdp/sdp_records.h"

struct SdpMsess {
    SdpTm media;
    char* info;           // i=, owned, or null
    SdpTb* bandwidth;     // b=, owned, or null
    SdpTk* key;           // k=, owned, or null
    DxArray* connections; // SdpTc records, owned
    DxArray* attributes;  // SdpTa records, owned
};

// No info, bandwidth or key, empty arrays, format count 0.
SdpMsess* sdpMsessNew();
// Copies every record, array and the info text; null on failure.
SdpMsess* sdpMsessDup(const SdpMsess* m);
void sdpMsessFree(SdpMsess* m);

// Copy in and out; 1001 for a null argument.
int sdpMsessSetTm(SdpMsess* m, const SdpTm* record);
int sdpMsessGetTm(const SdpMsess* m, SdpTm* record);

// i=: copy, or null to remove. The getter fills buffer as the session's text getters do (5001 when
// absent, 5002 with the size needed when it does not fit).
int sdpMsessSetTi(SdpMsess* m, const char* text);
int sdpMsessGetTi(const SdpMsess* m, char* buffer, int* size);

// b= and k=: copy, or null to remove. Getters: 5001 when absent, 1001 for a null output.
int sdpMsessSetTb(SdpMsess* m, const SdpTb* record);
int sdpMsessGetTb(const SdpMsess* m, SdpTb* record);
int sdpMsessSetTk(SdpMsess* m, const SdpTk* record);
int sdpMsessGetTk(const SdpMsess* m, SdpTk* record);

// c= and a= records, copied. Add: 1001 for a null argument, -1 when the array refuses. Get and Del: -1
// for an index out of range.
int sdpMsessAddTcAt(SdpMsess* m, const SdpTc* record, int index);
int sdpMsessGetTcAt(const SdpMsess* m, int index, SdpTc* record);
int sdpMsessDelTcAt(SdpMsess* m, int index);
int sdpMsessGetTcSize(const SdpMsess* m);
int sdpMsessAddTaAt(SdpMsess* m, const SdpTa* record, int index);
int sdpMsessGetTaAt(const SdpMsess* m, int index, SdpTa* record);
int sdpMsessDelTaAt(SdpMsess* m, int index);
int sdpMsessGetTaSize(const SdpMsess* m);
