// Managers: creation, the owned user and configuration, the dialog list and the command sequence.
#include "ua/ua_mgr.h"

#include "ua/ua_cfg.h"
#include "ua/ua_dlg.h"
#include "ua/ua_lock.h"
#include "ua/ua_lookup.h"
#include "ua/ua_records.h"
#include "ua/ua_user.h"

#include <cstdlib>

namespace {
// Position of data in l, or -1.
int indexOf(DxLst* l, const void* data) {
    for (int i = 0; i < dxLstGetSize(l); ++i)
        if (dxLstPeekAt(l, i) == data) return i;
    return -1;
}

// Frees every dialog of the list (each one unlists itself) and the list.
void freeDlgLst(UaMgr* mgr) {
    // Takes the head each round instead of walking an index, because each freed dialog leaves the
    // list and the rest move up.
    while (dxLstGetSize(mgr->dlgLst) > 0) {
        auto* dlg = static_cast<UaDlg*>(dxLstPeekAt(mgr->dlgLst, 0));
        uaDlgFree(dlg);
        // A dialog whose manager pointer was changed would not unlist itself.
        if (dxLstGetSize(mgr->dlgLst) > 0 && dxLstPeekAt(mgr->dlgLst, 0) == dlg) dxLstGetAt(mgr->dlgLst, 0);
    }
    // No element function is passed, because every dialog was already freed above.
    dxLstFree(mgr->dlgLst, nullptr);
    mgr->dlgLst = nullptr;
}
} // namespace

UaMgr* uaMgrNew() {
    UaLock lock;
    // calloc leaves user, cfg, regDlg and both address texts null until they are set.
    auto* mgr = static_cast<UaMgr*>(std::calloc(1, sizeof(UaMgr)));
    if (!mgr) return nullptr;
    mgr->cmdSeq = 1;
    mgr->dlgLst = dxLstNew(DX_ELEM_PTR);
    // Before uaLibInit there is no library list, so the manager is made but not listed; a refused
    // append undoes both allocations.
    if (!mgr->dlgLst || (uaLibGetMgrLst() && dxLstPutTail(uaLibGetMgrLst(), mgr) != 0)) {
        dxLstFree(mgr->dlgLst, nullptr);
        std::free(mgr);
        return nullptr;
    }
    return mgr;
}

void uaMgrFree(UaMgr* mgr) {
    UaLock lock;
    if (!mgr) return;
    // Unlisting first is what lets uaLibClean's loop, which always frees the list head, come to an
    // end.
    int at = indexOf(uaLibGetMgrLst(), mgr);
    if (at >= 0) dxLstGetAt(uaLibGetMgrLst(), at);
    freeDlgLst(mgr);
    uaCfgFree(mgr->cfg);
    uaDlgFree(mgr->regDlg);
    uaUserFree(mgr->user);
    std::free(mgr->contactAddr);
    std::free(mgr->publicAddr);
    std::free(mgr);
}

int uaMgrSetUser(UaMgr* mgr, UaUser* user) {
    UaLock lock;
    if (!mgr || !user) return UA_MGR_NULL;
    int result = 0;
    // Passing the held user again frees nothing and gives 0; a different user frees the old one
    // and returns its result, and the new one is stored either way.
    if (mgr->user && mgr->user != user) result = uaUserFree(mgr->user);
    mgr->user = user;
    return result;
}

int uaMgrDelUser(UaMgr* mgr) {
    UaLock lock;
    if (!mgr) return UA_MGR_NULL;
    int result = uaUserFree(mgr->user);
    mgr->user = nullptr;
    return result;
}

UaUser* uaMgrGetUser(UaMgr* mgr) {
    UaLock lock;
    return mgr ? mgr->user : nullptr;
}

const char* uaMgrGetUserName(UaMgr* mgr) {
    UaLock lock;
    return mgr ? uaUserGetName(mgr->user) : nullptr;
}

int uaMgrSetCfg(UaMgr* mgr, UaCfg* cfg) {
    UaLock lock;
    if (!mgr || !cfg) return UA_MGR_NULL;
    int result = 0;
    if (mgr->cfg && mgr->cfg != cfg) result = uaCfgFree(mgr->cfg);
    mgr->cfg = cfg;
    return result;
}

UaCfg* uaMgrGetCfg(UaMgr* mgr) {
    UaLock lock;
    return mgr ? mgr->cfg : nullptr;
}

DxLst* uaMgrGetDlgLst(UaMgr* mgr) {
    UaLock lock;
    return mgr ? mgr->dlgLst : nullptr;
}

int uaMgrGetDlgCount(UaMgr* mgr) {
    UaLock lock;
    // -1 stands only for a missing manager; an empty list gives 0.
    return mgr ? dxLstGetSize(mgr->dlgLst) : -1;
}

UaDlg* uaMgrGetDlg(UaMgr* mgr, int index) {
    UaLock lock;
    if (!mgr || index < 0 || index >= dxLstGetSize(mgr->dlgLst)) return nullptr;
    return static_cast<UaDlg*>(dxLstPeekAt(mgr->dlgLst, index));
}

UaDlg* uaMgrGetRegDlg(UaMgr* mgr) {
    UaLock lock;
    return mgr ? mgr->regDlg : nullptr;
}

UaDlg* uaMgrAddNewDlg(UaMgr* mgr) {
    // No lock and no listing here: newCall, for one, appends the dialog to dlgLst itself once it
    // is set up.
    return uaDlgNew(mgr);
}

int uaMgrDelDlgLink(UaMgr* mgr, UaDlg* dlg) {
    UaLock lock;
    if (!mgr) return UA_MGR_NULL;
    int at = indexOf(mgr->dlgLst, dlg);
    if (at < 0) return UA_MGR_DLG_NOT_FOUND;
    dxLstGetAt(mgr->dlgLst, at);
    return 0;
}

int uaMgrDelAllDlg(UaMgr* mgr) {
    UaLock lock;
    if (!mgr) return UA_MGR_NULL;
    int result = 0;
    // Without a list the result is UA_MGR_DLG_NOT_FOUND, yet a new empty list is still made, so
    // the manager has a list afterwards unless dxLstNew fails.
    if (mgr->dlgLst)
        freeDlgLst(mgr);
    else
        result = UA_MGR_DLG_NOT_FOUND;
    mgr->dlgLst = dxLstNew(DX_ELEM_PTR);
    if (!mgr->dlgLst) return UA_MGR_LIST_FAILED;
    return result;
}

int uaMgrGetDlgState(UaMgr* mgr, UaDlg* dlg) {
    UaLock lock;
    // A dialog unlinked with uaMgrDelDlgLink reads as UA_STATE_UNKNOWN here, whatever its own
    // state.
    if (!mgr || !dlg || indexOf(mgr->dlgLst, dlg) < 0) return UA_STATE_UNKNOWN;
    return dlg->state;
}

int uaMgrGetCmdSeq(UaMgr* mgr) {
    UaLock lock;
    return mgr ? mgr->cmdSeq : -1;
}

int uaMgrAddCmdSeq(UaMgr* mgr) {
    UaLock lock;
    if (!mgr) return UA_MGR_NULL;
    ++mgr->cmdSeq;
    return 0;
}
