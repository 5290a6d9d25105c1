// Configurations: proxy, registrar, listen port and realm name of a manager.
#pragma once

#include "transaction/sip_tx.h"
#include "ua/ua_result.h"

struct UaCfg;

// Defaults: no proxy (port 5060, transport 2), registrar port 5060, listen port 5060. Null on failure.
UaCfg* uaCfgNew();
// 0; 7451 without one.
int uaCfgFree(UaCfg* cfg);
// Copies every field of src into dst (texts as new copies). 7451 if either is absent.
int uaCfgDup(UaCfg* dst, const UaCfg* src);

// Setters: 0, or 7451 without a configuration. Texts are copied (null clears).
int uaCfgSetProxy(UaCfg* cfg, int flag);
int uaCfgSetProxyAddr(UaCfg* cfg, const char* text);
int uaCfgSetProxyPort(UaCfg* cfg, int port);
int uaCfgSetProxyTXP(UaCfg* cfg, int transport);
int uaCfgSetRegistrar(UaCfg* cfg, const char* text);
int uaCfgSetRegistrarPort(UaCfg* cfg, int port);
int uaCfgSetListenPort(UaCfg* cfg, int port);
int uaCfgSetRealmName(UaCfg* cfg, const char* text);

// Getters: the field, or 0 / null / -1 / 2 / null / -1 / -1 / null without a configuration.
int uaCfgUsingProxy(const UaCfg* cfg);
const char* uaCfgGetProxyAddr(const UaCfg* cfg);
int uaCfgGetProxyPort(const UaCfg* cfg);
int uaCfgGetProxyTXP(const UaCfg* cfg);
const char* uaCfgGetRegistrar(const UaCfg* cfg);
int uaCfgGetRegistrarPort(const UaCfg* cfg);
int uaCfgGetListenPort(const UaCfg* cfg);
const char* uaCfgGetRealmName(const UaCfg* cfg);

// The profile every client transaction gets: proxy flag and, with a proxy, "sip:addr:port" (with
// ";transport=tcp" for transport 1). Free with UserProfileFree. Null without a configuration.
UserProfile* uaCfgNewUserProfile(const UaCfg* cfg);
