// Event messages: what the application callback receives about a dialog.
#pragma once

#include "sdp/sdp_sess.h"
#include "ua/ua_result.h"

struct UaMsg;
struct UaDlg;

// Null without a dialog. Copies the dialog's Call-ID and state; takes sdp when given.
UaMsg* uaMsgNew(UaDlg* dlg, int kind, int cseq, SdpSess* sdp);
// A copy with its own Call-ID and, when owned, its own SDP (sdpSessDup).
UaMsg* uaMsgDup(const UaMsg* msg);
// Frees the Call-ID copy and the owned SDP. 0; 7800 without a message.
int uaMsgFree(UaMsg* msg);

UaDlg* uaMsgGetDlg(const UaMsg* msg);
int uaMsgGetCallState(const UaMsg* msg); // 20 without a message
const char* uaMsgGetCallID(const UaMsg* msg);
int uaMsgGetCmdSeq(const UaMsg* msg);  // -1 without a message
int uaMsgContainSDP(const UaMsg* msg); // 0 without a message
SdpSess* uaMsgGetSdp(const UaMsg* msg);
const char* uaMsgGetUser(const UaMsg* msg);        // the user name of the message's dialog
const char* uaMsgGetRemoteParty(const UaMsg* msg); // always null (reserved)

// Prints the Contact of the latest response of the dialog's last transaction into buffer, whose size
// is *length; *length receives the length needed. 0 whether or not it fitted (an unfitting text leaves
// the buffer untouched); 7800, 7801, 7802, 7803, 7804.
int uaMsgGetRspContactAddr(const UaMsg* msg, char* buffer, int* length);
