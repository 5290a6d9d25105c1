// Library-internal lookups: the managers of the library, the manager of a user, a dialog by Call-ID.
#pragma once

#include "adt/dx_lst.h"
#include "ua/ua_lib.h"

struct UaMgr;
struct UaDlg;

// The library's manager list (null before uaLibInit and after uaLibClean).
DxLst* uaLibGetMgrLst();
// The first manager whose user name equals userName ignoring case, or null.
UaMgr* uaLibFindMgr(const char* userName);
// The first listed dialog of mgr whose Call-ID equals callId exactly, or null.
UaDlg* uaMgrFindDlg(UaMgr* mgr, const char* callId);
// The application callback stored by uaLibInit (null before).
UaEvtCB uaLibGetCallback();
