// Managers: one local identity, one configuration, the call dialogs and the registration dialog.
// uaMgrRegister is in ua_register.h.
#pragma once

#include "adt/dx_lst.h"
#include "ua/ua_result.h"

struct UaMgr;
struct UaUser;
struct UaCfg;
struct UaDlg;

// Empty dialog list, command sequence 1, appended to the library's manager list. Null when it fails.
UaMgr* uaMgrNew();
// Unlists the manager and frees its dialogs, list, configuration, registration dialog, user and texts.
void uaMgrFree(UaMgr* mgr);

// Takes ownership of user, freeing the one held (result of uaUserFree then). 7001 if either is absent.
int uaMgrSetUser(UaMgr* mgr, UaUser* user);
// Frees the user: uaUserFree's result, 7401 when there was none; 7001 without a manager.
int uaMgrDelUser(UaMgr* mgr);
UaUser* uaMgrGetUser(UaMgr* mgr);
const char* uaMgrGetUserName(UaMgr* mgr);
// As uaMgrSetUser, for the configuration.
int uaMgrSetCfg(UaMgr* mgr, UaCfg* cfg);
UaCfg* uaMgrGetCfg(UaMgr* mgr);

DxLst* uaMgrGetDlgLst(UaMgr* mgr);
// Dialogs listed; -1 without a list.
int uaMgrGetDlgCount(UaMgr* mgr);
// The dialog at a 0-based index, or null.
UaDlg* uaMgrGetDlg(UaMgr* mgr, int index);
UaDlg* uaMgrGetRegDlg(UaMgr* mgr);
// Same as uaDlgNew(mgr): the dialog is not listed yet.
UaDlg* uaMgrAddNewDlg(UaMgr* mgr);
// Unlists dlg without freeing it; 7003 when it is not listed.
int uaMgrDelDlgLink(UaMgr* mgr, UaDlg* dlg);
// Frees every listed dialog and the list, then makes a new empty list. 0, 7003 or 7004.
int uaMgrDelAllDlg(UaMgr* mgr);
// The state of a listed dialog, else UA_STATE_UNKNOWN.
int uaMgrGetDlgState(UaMgr* mgr, UaDlg* dlg);
// The command sequence, -1 without a manager.
int uaMgrGetCmdSeq(UaMgr* mgr);
// Adds 1 to the command sequence. 0; 7001 without a manager.
int uaMgrAddCmdSeq(UaMgr* mgr);

// "sip:name@localAddr:listenPort", or the user's contact address as it stands; null without manager,
// user or configuration. Stored in the manager: valid until the next call for it.
const char* uaMgrGetContactAddr(UaMgr* mgr);
// The address of record: the proxy's host and port instead of the local ones when a proxy is used.
// Same lifetime rule.
const char* uaMgrGetPublicAddr(UaMgr* mgr);
