// Users: the local identity and its credential list.
#include "ua/ua_user.h"

#include "adt/c_str.h"
#include "ua/ua_authz.h"
#include "ua/ua_lock.h"
#include "ua/ua_records.h"
#include "ua/ua_text.h"

#include <cstdlib>

namespace {
// Adapts uaAuthzFree to the void* callback that dxLstFree calls for each element.
void freeAuthz(void* authz) {
    uaAuthzFree(static_cast<UaAuthz*>(authz));
}

// Picks the text field through a pointer to member and stores a copy via uaTextSet. absent is the
// code reported without a user, so one helper serves setters with different error codes.
int setText(UaUser* user, char* UaUser::*field, const char* text, int absent = UA_USER_NULL) {
    UaLock lock;
    if (!user) return absent;
    uaTextSet(user->*field, text);
    return 0;
}

// Returns the stored pointer itself, not a copy, so it stays valid only until that field is set
// again or the user is freed.
const char* getText(const UaUser* user, char* UaUser::*field) {
    UaLock lock;
    return user ? user->*field : nullptr;
}
} // namespace

UaUser* uaUserNew() {
    UaLock lock;
    // calloc makes every text and the credential list null and expires 0. maxForwards is then set
    // to -1, the same value the getter reports without a user.
    auto* user = static_cast<UaUser*>(std::calloc(1, sizeof(UaUser)));
    if (user) user->maxForwards = -1;
    return user;
}

int uaUserFree(UaUser* user) {
    UaLock lock;
    if (!user) return UA_USER_NULL;
    std::free(user->realm);
    std::free(user->name);
    std::free(user->passwd);
    std::free(user->localAddr);
    std::free(user->localHost);
    std::free(user->contactAddr);
    dxLstFree(user->authzLst, freeAuthz);
    std::free(user);
    return 0;
}

int uaUserDup(UaUser* dst, const UaUser* src) {
    UaLock lock;
    if (!dst || !src) return UA_USER_NULL;
    // Copying a user onto itself changes nothing, so it returns at once.
    if (dst == src) return 0;
    uaTextSet(dst->localAddr, src->localAddr);
    dst->expires = src->expires;
    uaTextSet(dst->name, src->name);
    uaTextSet(dst->passwd, src->passwd);
    uaTextSet(dst->realm, src->realm);
    dst->maxForwards = src->maxForwards;
    uaTextSet(dst->contactAddr, src->contactAddr);
    uaTextSet(dst->localHost, src->localHost);
    return 0;
}

int uaUserSetName(UaUser* user, const char* text) {
    return setText(user, &UaUser::name, text);
}
int uaUserSetRealm(UaUser* user, const char* text) {
    return setText(user, &UaUser::realm, text);
}
int uaUserSetPasswd(UaUser* user, const char* text) {
    return setText(user, &UaUser::passwd, text);
}
int uaUserSetLocalAddr(UaUser* user, const char* text) {
    return setText(user, &UaUser::localAddr, text);
}
int uaUserSetLocalHost(UaUser* user, const char* text) {
    // Unlike the other text setters, the local host reports UA_USER_HOST_NULL when the user is
    // missing.
    return setText(user, &UaUser::localHost, text, UA_USER_HOST_NULL);
}

int uaUserSetExpires(UaUser* user, int seconds) {
    UaLock lock;
    if (!user) return UA_USER_NULL;
    user->expires = seconds;
    return 0;
}

int uaUserSetContactAddr(UaUser* user, const char* text) {
    UaLock lock;
    if (!user) return UA_USER_NULL;
    // Here a null text is refused instead of clearing the field; clearing the contact address goes
    // through uaUserDelContactAddr.
    if (!text) return UA_USER_CONTACT_NULL;
    uaTextSet(user->contactAddr, text);
    return 0;
}

int uaUserDelContactAddr(UaUser* user) {
    return setText(user, &UaUser::contactAddr, nullptr);
}

int uaUserSetMaxForwards(UaUser* user, int n) {
    UaLock lock;
    // The count is checked before the user, so uaUserSetMaxForwards(nullptr, 0) gives
    // UA_USER_MAXFWD_BAD, not UA_USER_NULL.
    if (n <= 0) return UA_USER_MAXFWD_BAD;
    if (!user) return UA_USER_NULL;
    user->maxForwards = n;
    return 0;
}

const char* uaUserGetRealm(const UaUser* user) {
    return getText(user, &UaUser::realm);
}
const char* uaUserGetName(const UaUser* user) {
    return getText(user, &UaUser::name);
}
const char* uaUserGetPasswd(const UaUser* user) {
    return getText(user, &UaUser::passwd);
}
const char* uaUserGetLocalAddr(const UaUser* user) {
    return getText(user, &UaUser::localAddr);
}
const char* uaUserGetLocalHost(const UaUser* user) {
    return getText(user, &UaUser::localHost);
}
const char* uaUserGetContactAddr(const UaUser* user) {
    return getText(user, &UaUser::contactAddr);
}

int uaUserGetExpires(const UaUser* user) {
    UaLock lock;
    return user ? user->expires : 0;
}

int uaUserGetMaxForwards(const UaUser* user) {
    UaLock lock;
    return user ? user->maxForwards : -1;
}

int uaUserAddAuthz(UaUser* user, UaAuthz* authz) {
    UaLock lock;
    if (!user) return UA_USER_NULL;
    if (!authz) return UA_USER_AUTHZ_NULL;
    // The list is made on the first credential. A failure to make it or to append is reported as
    // UA_USER_NULL, and authz is then not taken over.
    if (!user->authzLst && !(user->authzLst = dxLstNew(DX_ELEM_PTR))) return UA_USER_NULL;
    if (dxLstPutTail(user->authzLst, authz) != 0) return UA_USER_NULL;
    return 0;
}

UaAuthz* uaUserGetMatchAuthz(const UaUser* user, const char* realm) {
    UaLock lock;
    if (!user || !realm) return nullptr;
    // Credentials are searched in the order they were added, so with two for the same realm the
    // earlier one wins.
    for (int i = 0; i < dxLstGetSize(user->authzLst); ++i) {
        auto* authz = static_cast<UaAuthz*>(dxLstPeekAt(user->authzLst, i));
        // cStrICmp gives -1 when either side is null, so a credential without a realm never
        // matches.
        if (cStrICmp(authz->realm, realm) == 0) return authz;
    }
    return nullptr;
}
