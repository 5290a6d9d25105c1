// Dialogs: the accessors the application uses. Call commands are in ua_call.h.
#pragma once

#include "ua/ua_result.h"

struct UaDlg;
struct UaMgr;

// State idle, no transaction, user name copied from the manager's user. Not listed in the manager.
// Null when the manager has no user or memory runs out.
UaDlg* uaDlgNew(UaMgr* mgr);
// Unlists the dialog and frees it with every attached transaction.
void uaDlgFree(UaDlg* dlg);
// Marks the dialog released; frees it at once (and gives null) when no transaction is pending.
UaDlg* uaDlgRelease(UaDlg* dlg);

int uaDlgGetState(const UaDlg* dlg); // 20 without a dialog
UaMgr* uaDlgGetMgr(const UaDlg* dlg);
const char* uaDlgGetCallID(const UaDlg* dlg);
const char* uaDlgGetUser(const UaDlg* dlg);
const char* uaDlgGetUserID(const UaDlg* dlg);
