// Configurations and the user profile made from one.
#include "ua/ua_cfg.h"

#include "transaction/sip_tx_lib.h"
#include "ua/ua_lock.h"
#include "ua/ua_records.h"
#include "ua/ua_text.h"

#include <cstdlib>
#include <string>

UaCfg* uaCfgNew() {
    UaLock lock;
    // calloc leaves every text null and useProxy 0; only the ports and the proxy transport get
    // non-zero defaults.
    auto* cfg = static_cast<UaCfg*>(std::calloc(1, sizeof(UaCfg)));
    if (!cfg) return nullptr;
    cfg->proxyPort = 5060;
    cfg->proxyTxp = 2;
    cfg->registrarPort = 5060;
    cfg->listenPort = 5060;
    return cfg;
}

int uaCfgFree(UaCfg* cfg) {
    UaLock lock;
    if (!cfg) return UA_CFG_NULL;
    std::free(cfg->proxyAddr);
    std::free(cfg->registrar);
    std::free(cfg->realmName);
    std::free(cfg);
    return 0;
}

int uaCfgDup(UaCfg* dst, const UaCfg* src) {
    UaLock lock;
    if (!dst || !src) return UA_CFG_NULL;
    // Copying onto itself is skipped, so no text is ever set from its own storage.
    if (dst == src) return 0;
    dst->useProxy = src->useProxy;
    // Each text is set through uaTextSet, and each number is assigned directly.
    uaTextSet(dst->proxyAddr, src->proxyAddr);
    dst->proxyPort = src->proxyPort;
    dst->proxyTxp = src->proxyTxp;
    uaTextSet(dst->registrar, src->registrar);
    dst->registrarPort = src->registrarPort;
    dst->listenPort = src->listenPort;
    uaTextSet(dst->realmName, src->realmName);
    return 0;
}

namespace {
// Each setter is one instantiation of this helper with a pointer to the member, so the null check
// and the lock live in one place.
template <typename T>
int setField(UaCfg* cfg, T UaCfg::*field, T value) {
    UaLock lock;
    if (!cfg) return UA_CFG_NULL;
    cfg->*field = value;
    return 0;
}

int setText(UaCfg* cfg, char* UaCfg::*field, const char* text) {
    UaLock lock;
    if (!cfg) return UA_CFG_NULL;
    uaTextSet(cfg->*field, text);
    return 0;
}

// absent is what a getter gives without a configuration: -1 for the ports, 2 for the proxy
// transport, null for texts.
template <typename T>
T getField(const UaCfg* cfg, T UaCfg::*field, T absent) {
    UaLock lock;
    return cfg ? cfg->*field : absent;
}
} // namespace

int uaCfgSetProxy(UaCfg* cfg, int flag) {
    return setField(cfg, &UaCfg::useProxy, flag);
}
int uaCfgSetProxyAddr(UaCfg* cfg, const char* text) {
    return setText(cfg, &UaCfg::proxyAddr, text);
}
int uaCfgSetProxyPort(UaCfg* cfg, int port) {
    return setField(cfg, &UaCfg::proxyPort, port);
}
int uaCfgSetProxyTXP(UaCfg* cfg, int transport) {
    return setField(cfg, &UaCfg::proxyTxp, transport);
}
int uaCfgSetRegistrar(UaCfg* cfg, const char* text) {
    return setText(cfg, &UaCfg::registrar, text);
}
int uaCfgSetRegistrarPort(UaCfg* cfg, int port) {
    return setField(cfg, &UaCfg::registrarPort, port);
}
int uaCfgSetListenPort(UaCfg* cfg, int port) {
    return setField(cfg, &UaCfg::listenPort, port);
}
int uaCfgSetRealmName(UaCfg* cfg, const char* text) {
    return setText(cfg, &UaCfg::realmName, text);
}

int uaCfgUsingProxy(const UaCfg* cfg) {
    return getField(cfg, &UaCfg::useProxy, 0);
}
const char* uaCfgGetProxyAddr(const UaCfg* cfg) {
    // char* is named explicitly because the member is char* while the function returns const
    // char*.
    return getField<char*>(cfg, &UaCfg::proxyAddr, nullptr);
}
int uaCfgGetProxyPort(const UaCfg* cfg) {
    return getField(cfg, &UaCfg::proxyPort, -1);
}
int uaCfgGetProxyTXP(const UaCfg* cfg) {
    return getField(cfg, &UaCfg::proxyTxp, 2);
}
const char* uaCfgGetRegistrar(const UaCfg* cfg) {
    return getField<char*>(cfg, &UaCfg::registrar, nullptr);
}
int uaCfgGetRegistrarPort(const UaCfg* cfg) {
    return getField(cfg, &UaCfg::registrarPort, -1);
}
int uaCfgGetListenPort(const UaCfg* cfg) {
    return getField(cfg, &UaCfg::listenPort, -1);
}
const char* uaCfgGetRealmName(const UaCfg* cfg) {
    return getField<char*>(cfg, &UaCfg::realmName, nullptr);
}

// Without a proxy the profile holds only the flag, and proxyUrl stays null.
UserProfile* uaCfgNewUserProfile(const UaCfg* cfg) {
    UaLock lock;
    if (!cfg) return nullptr;
    UserProfile profile{};
    // Any non-zero useProxy becomes 1.
    profile.useProxy = cfg->useProxy ? 1 : 0;
    std::string url;
    if (cfg->useProxy) {
        // Proxy address "pbx", port 5080 and transport 1 give sip:pbx:5080;transport=tcp. A null
        // address leaves the host part empty.
        url = std::string("sip:") + (cfg->proxyAddr ? cfg->proxyAddr : "") + ":" +
              std::to_string(cfg->proxyPort);
        if (cfg->proxyTxp == 1) url += ";transport=tcp";
        // url is declared outside the if so that the text proxyUrl points at still exists when
        // UserProfileDup runs.
        profile.proxyUrl = url.data();
    }
    return UserProfileDup(&profile);
}
