// Call commands: dial, cancel, hang up, answer.
#pragma once

#include "sdp/sdp_sess.h"
#include "ua/ua_result.h"

struct UaDlg;

// The second argument of uaDlgAnswer.
enum UAAnswerType {
    UA_ACCEPT_CALL = 0, // 200, state accepted
    UA_REJECT_CALL = 1, // the status when at least 400, else 606; state rejected
    UA_BUSY_HERE = 2,   // the status when at least 400, else 486; state rejected
};

// Sends the INVITE of an outgoing call to requestUri with sdp as offer; lists the dialog in its
// manager. 0; 7201, 7001, 7401, 7451, 7501, 7904, 7701.
int uaDlgDial(UaDlg* dlg, const char* requestUri, SdpSess* sdp);
// Cancels the outgoing INVITE (dialing, proceeding or alerting). 0 (also when no INVITE transaction
// can still be cancelled); 7201, 7205, 7001, 7701, 7702, 7904.
int uaDlgCANCEL(UaDlg* dlg);
// Sends BYE for a connected dialog. 0; 7201, 7205, 7202, 7206, 7904, 7701.
int uaDlgDisconnect(UaDlg* dlg);
// Answers the incoming INVITE (type UAAnswerType; sdp is the answer of type 0, may be null).
// 0; 7201, 7205, 7202, 7207, 7208.
int uaDlgAnswer(UaDlg* dlg, int type, int status, SdpSess* sdp);
