// Session descriptions as text: the whole-description parser, the printers of a session and of its
// time and media descriptions, and the copy made by printing and parsing again.
#pragma once

#include "sdp/sdp_msess.h"
#include "sdp/sdp_sess.h"
#include "sdp/sdp_tsess.h"

// A new session, or null: for null or empty text, a first line other than "v=", or a line that fails
// its parser. Lines are taken in their order (v o s i u e* p* c b* (t r*)* z k a* (m i c* b k a*)*);
// the first line out of place ends the description quietly and the session built so far is returned.
// b= lines of another modifier than the table's and a= lines too long for their record are left out;
// so is every b= line of a media description after its first.
SdpSess* sdpSessNewFromText(const char* text);

// Print with the buffer protocol of sdp_line.h: -1 for a null argument or a record that cannot be
// printed; 5002 with the size needed when the text does not fit.
int sdpSess2Str(const SdpSess* session, char* buffer, int* size);
int sdpTsess2Str(const SdpTsess* tsess, char* buffer, int* size);
int sdpMsess2Str(const SdpMsess* msess, char* buffer, int* size);

// A copy made by printing the session and parsing the text; null (with a log line) when either fails.
SdpSess* sdpSessDup(const SdpSess* session);
