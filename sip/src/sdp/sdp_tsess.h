// A time description: one t= line with its r= lines.
#pragma once

#include "adt/dx_array.h"
#include "sdp/sdp_records.h"

struct SdpTsess {
    SdpTt time;       // "0" "0" when new
    DxArray* repeats; // SdpTr records, owned
};

SdpTsess* sdpTsessNew();
// Copies the t= record and every r= record; null on failure.
SdpTsess* sdpTsessDup(const SdpTsess* t);
void sdpTsessFree(SdpTsess* t);

// Copy in and out; 1001 for a null argument.
int sdpTsessSetTt(SdpTsess* t, const SdpTt* record);
int sdpTsessGetTt(const SdpTsess* t, SdpTt* record);

// r= records, copied. Add: 1001 for a null argument, -1 when the array refuses. Get and Del: -1 for an
// index out of range.
int sdpTsessAddTrAt(SdpTsess* t, const SdpTr* record, int index);
int sdpTsessGetTrAt(const SdpTsess* t, int index, SdpTr* record);
int sdpTsessDelTrAt(SdpTsess* t, int index);
int sdpTsessGetTrSize(const SdpTsess* t);
