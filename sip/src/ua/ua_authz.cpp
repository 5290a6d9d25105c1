// Credentials: realm, user name and password for one realm.
#include "ua/ua_authz.h"

#include "adt/c_str.h"
#include "ua/ua_lock.h"
#include "ua/ua_records.h"

#include <cstdlib>

UaAuthz* uaAuthzNew(const char* realm, const char* userName, const char* password) {
    // The lock is held for the whole call, including the copying.
    UaLock lock;
    if (!realm || !userName || !password) return nullptr;
    // calloc zeroes the fields, so uaAuthzFree can release a credential whose copies are only
    // partly made.
    auto* authz = static_cast<UaAuthz*>(std::calloc(1, sizeof(UaAuthz)));
    if (!authz) return nullptr;
    authz->realm = cStrDup(realm);
    authz->userName = cStrDup(userName);
    authz->passwd = cStrDup(password);
    if (!authz->realm || !authz->userName || !authz->passwd) {
        uaAuthzFree(authz);
        return nullptr;
    }
    return authz;
}

void uaAuthzFree(UaAuthz* authz) {
    UaLock lock;
    if (!authz) return;
    std::free(authz->realm);
    std::free(authz->userName);
    std::free(authz->passwd);
    std::free(authz);
}

const char* uaAuthzGetRealm(const UaAuthz* authz) {
    UaLock lock;
    // The string stays owned by authz and is valid until uaAuthzFree.
    return authz ? authz->realm : nullptr;
}

const char* uaAuthzGetUserName(const UaAuthz* authz) {
    UaLock lock;
    return authz ? authz->userName : nullptr;
}

const char* uaAuthzGetPasswd(const UaAuthz* authz) {
    UaLock lock;
    return authz ? authz->passwd : nullptr;
}
