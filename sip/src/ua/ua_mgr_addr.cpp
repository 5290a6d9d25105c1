// The contact address and the public address (address of record) of a manager.
#include "ua/ua_lock.h"
#include "ua/ua_mgr.h"
#include "ua/ua_records.h"
#include "ua/ua_text.h"

#include <string>

namespace {
// Null parts become empty text: name "u1", host null and port 5060 give "sip:u1@:5060".
std::string sipAddr(const char* name, const char* host, int port) {
    return std::string("sip:") + (name ? name : "") + "@" + (host ? host : "") + ":" + std::to_string(port);
}

// The text is copied into the manager's field so that the returned pointer outlives the temporary
// string; the result is null when uaTextSet fails.
const char* store(char*& field, const std::string& text) {
    if (uaTextSet(field, text.c_str()) != 0) return nullptr;
    return field;
}
} // namespace

const char* uaMgrGetContactAddr(UaMgr* mgr) {
    UaLock lock;
    if (!mgr || !mgr->cfg || !mgr->user) return nullptr;
    const UaUser* user = mgr->user;
    if (user->contactAddr) return store(mgr->contactAddr, user->contactAddr);
    return store(mgr->contactAddr, sipAddr(user->name, user->localAddr, mgr->cfg->listenPort));
}

const char* uaMgrGetPublicAddr(UaMgr* mgr) {
    UaLock lock;
    if (!mgr || !mgr->cfg || !mgr->user) return nullptr;
    const UaCfg* cfg = mgr->cfg;
    const UaUser* user = mgr->user;
    // The proxy counts only when the flag is on and an address is set; otherwise the local address
    // and listen port are used.
    if (cfg->useProxy && cfg->proxyAddr)
        return store(mgr->publicAddr, sipAddr(user->name, cfg->proxyAddr, cfg->proxyPort));
    return store(mgr->publicAddr, sipAddr(user->name, user->localAddr, cfg->listenPort));
}
