// The records behind the user-agent library's handles. Library code only: the application goes
// through the function families of ua_mgr.h, ua_cfg.h, ua_user.h, ua_authz.h, ua_dlg.h and ua_msg.h.
#pragma once

#include "adt/dx_lst.h"
#include "sdp/sdp_sess.h"
#include "ua/ua_result.h"

struct UaCfg {
    int useProxy;      // not 0: requests go through the proxy, the public address names it
    char* proxyAddr;   // owned, or null
    int proxyPort;     // 5060
    int proxyTxp;      // 1: TCP towards the proxy; any other value: UDP (default 2)
    char* registrar;   // owned, or null
    int registrarPort; // 5060
    int listenPort;    // 5060
    char* realmName;   // owned, or null; stored and returned only
};

struct UaAuthz {
    char* realm;    // owned
    char* userName; // owned
    char* passwd;   // owned
};

struct UaUser {
    char* realm;       // owned, or null
    char* name;        // owned, or null
    char* passwd;      // owned, or null
    char* localAddr;   // owned, or null
    char* localHost;   // owned, or null
    char* contactAddr; // owned, or null: the Contact URI used as it stands
    int expires;       // 0
    int maxForwards;   // -1
    DxLst* authzLst;   // UaAuthz, owned; null until the first uaUserAddAuthz
};

struct UaDlg;

struct UaMgr {
    DxLst* dlgLst;     // UaDlg, in the order they were added; the dialogs are owned
    UaUser* user;      // owned, or null
    UaCfg* cfg;        // owned, or null
    UaDlg* regDlg;     // owned, or null; never in dlgLst
    int cmdSeq;        // CSeq counter of every request of the manager; starts at 1
    char* contactAddr; // owned: text last made by uaMgrGetContactAddr
    char* publicAddr;  // owned: text last made by uaMgrGetPublicAddr
};

struct UaDlg {
    UaMgr* mgr;     // not owned
    DxLst* txLst;   // SipTx, owned, in the order they were attached
    int state;      // UaCallState
    char* callId;   // owned, or null
    char* userName; // owned copy of the manager's user name
    int pendingTx;  // attached transactions not yet destroyed
    int released;   // 1: free the dialog when its last transaction ends
};

struct UaMsg {
    UaDlg* dlg;    // not owned
    int kind;      // UaMsgKind
    int callState; // UaCallState when the message was made
    char* callId;  // owned copy of the dialog's Call-ID, or null
    int cseq;      // CSeq number of the causing message, -1 when it had none
    int hasSdp;    // 1 when sdp is owned
    SdpSess* sdp;  // owned when hasSdp
};
