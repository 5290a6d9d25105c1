// The line parsers and printers on views and growing strings, as the session parser and printer use
// them, and the helpers they share. The exported forms of sdp_line.h wrap these.
#pragma once

#include "sdp/sdp_buffer.h"
#include "sdp/sdp_records.h"
#include "sdp/sdp_result.h"

#include <cstring>
#include <string>
#include <string_view>

int sdpToParseView(std::string_view line, SdpTo* record);
int sdpTcParseView(std::string_view line, SdpTc* record);
int sdpTbParseView(std::string_view line, SdpTb* record);
int sdpTtParseView(std::string_view line, SdpTt* record);
int sdpTrParseView(std::string_view line, SdpTr* record);
int sdpTzParseView(std::string_view line, SdpTz* record);
int sdpTkParseView(std::string_view line, SdpTk* record);
int sdpTaParseView(std::string_view line, SdpTa* record);
int sdpTmParseView(std::string_view line, SdpTm* record);
// s=, i=, u=, e= and p= (letter): the text after the prefix up to the line break, joined.
int sdpTextLineParse(std::string_view line, char letter, std::string* text);

// True for a well-formed b= line whose modifier is not one of the table's ("b=TIAS:64000", "b=RR:0"):
// a line that peers may add and that the model has no place for.
bool sdpTbIsForeign(std::string_view line);

// Printers: append the line with "\r\n". 0, or -1 when the record cannot be printed.
int sdpToAppend(const SdpTo& record, std::string& out);
int sdpTcAppend(const SdpTc& record, std::string& out);
int sdpTbAppend(const SdpTb& record, std::string& out);
int sdpTtAppend(const SdpTt& record, std::string& out);
int sdpTrAppend(const SdpTr& record, std::string& out);
int sdpTzAppend(const SdpTz& record, std::string& out);
int sdpTkAppend(const SdpTk& record, std::string& out);
int sdpTaAppend(const SdpTa& record, std::string& out);
int sdpTmAppend(const SdpTm& record, std::string& out);
void sdpTextLineAppend(char letter, const char* text, std::string& out);

// Copies value into a record's text array: false when it does not fit with its NUL.
template <size_t N>
bool sdpCopyField(char (&field)[N], std::string_view value) {
    if (value.size() >= N) return false;
    std::memcpy(field, value.data(), value.size());
    field[value.size()] = '\0';
    return true;
}

// Appends a record's text array, reading no further than the array even when its NUL is missing.
template <size_t N>
void sdpAppendField(std::string& out, const char (&field)[N]) {
    out.append(field, strnlen(field, N));
}

// The exported parser and printer forms.
template <typename Record, int (*Parse)(std::string_view, Record*)>
int sdpParseExport(const char* line, Record* record) {
    if (!line || !record) return SDP_ERR_NULL_ARG;
    return Parse(line, record);
}

template <typename Record, int (*Append)(const Record&, std::string&)>
int sdpPrintExport(const Record* record, char* buffer, int* size) {
    if (!record || !buffer || !size) return -1;
    std::string text;
    if (Append(*record, text) != 0) return -1;
    return sdpBufferPut(text, buffer, size);
}
