// Parsers and printers of single session description lines.
//
// Parsers take the line text (its line break may follow: CR LF, CR or LF) and the record to fill, which
// is changed only on success. 0; 1001 for a null argument; the line's code of sdp_result.h; -1 when a
// value is longer than its record array.
//
// Printers take the record, a buffer and the address of its size, and write the line with "\r\n": -1
// for a null argument or a record that cannot be printed (a table index beyond its table, a count
// beyond its array or an r= or z= line without entries); when the text is shorter than *size it is
// copied with its NUL, *size becomes its length and the result is 0; otherwise the first *size - 1
// characters are copied, *size becomes length + 1 and the result is 5002.
#pragma once

#include "sdp/sdp_records.h"

int sdpToParse(const char* line, SdpTo* record);
int sdpTcParse(const char* line, SdpTc* record);
int sdpTbParse(const char* line, SdpTb* record);
int sdpTtParse(const char* line, SdpTt* record);
int sdpTrParse(const char* line, SdpTr* record);
int sdpTzParse(const char* line, SdpTz* record);
int sdpTkParse(const char* line, SdpTk* record);
int sdpTaParse(const char* line, SdpTa* record);
int sdpTmParse(const char* line, SdpTm* record);

int sdpTo2Str(const SdpTo* record, char* buffer, int* size);
int sdpTc2Str(const SdpTc* record, char* buffer, int* size);
int sdpTb2Str(const SdpTb* record, char* buffer, int* size);
int sdpTt2Str(const SdpTt* record, char* buffer, int* size);
int sdpTr2Str(const SdpTr* record, char* buffer, int* size);
int sdpTz2Str(const SdpTz* record, char* buffer, int* size);
int sdpTk2Str(const SdpTk* record, char* buffer, int* size);
int sdpTa2Str(const SdpTa* record, char* buffer, int* size);
int sdpTm2Str(const SdpTm* record, char* buffer, int* size);
