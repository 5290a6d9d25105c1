// Two managers of one process, alice and bob, registered with kamailio and calling each other through
// it (kamailio is their registrar and outbound proxy and challenges their INVITEs with 407).
#pragma once

#include "peers/kamailio.h"
#include "peers/ua_register_fixture.h"

#include <memory>
#include <string>

namespace uatest {

struct Call {
    UaMgr* caller = nullptr;
    UaMgr* callee = nullptr;
    UaDlg* callerDlg = nullptr;
    UaDlg* calleeDlg = nullptr;
};

class UaProxyCallTest : public UaPeerTest {
  protected:
    // kamailio with the users alice (password "wonderland") and bob ("rabbit").
    void startKamailio();
    // Dials uri from mgr with a G.711 offer; the new dialog, or null.
    UaDlg* dial(UaMgr* mgr, const std::string& uri);
    // alice and bob register; alice calls bob through kamailio (answering its 407), bob answers;
    // returns once both sides are connected.
    Call connect();
    // One side sends BYE; returns once both sides are disconnected.
    void hangUp(const Call& call, UaDlg* from);
    // The ACK and the BYE went through kamailio.
    void expectRouted();
    // Once the application releases the dialogs and frees the managers, every dialog and transaction
    // is gone (after the transactions' last timers).
    void expectFreed();

    std::unique_ptr<peers::Kamailio> kamailio_;
};

} // namespace uatest
