// Users: the local identity of a manager and its extra per-realm credentials.
#pragma once

#include "ua/ua_result.h"

struct UaUser;
struct UaAuthz;

// Every field zero or null, max forwards -1. Null on failure.
UaUser* uaUserNew();
// Frees the texts and every credential. 0; 7401 without one.
int uaUserFree(UaUser* user);
// Copies local address, expires, name, password, realm, max forwards, contact address and local host
// (not the credentials). 7401 if either is absent.
int uaUserDup(UaUser* dst, const UaUser* src);

// Setters: 0, or 7401 without a user (7403 for the local host). Texts are copied.
int uaUserSetName(UaUser* user, const char* text);
int uaUserSetRealm(UaUser* user, const char* text);
int uaUserSetPasswd(UaUser* user, const char* text);
int uaUserSetLocalAddr(UaUser* user, const char* text);
int uaUserSetLocalHost(UaUser* user, const char* text);
int uaUserSetExpires(UaUser* user, int seconds);
// 7401 without a user, 7404 without text.
int uaUserSetContactAddr(UaUser* user, const char* text);
// Releases the contact address. 0; 7401 without a user.
int uaUserDelContactAddr(UaUser* user);
// 7405 when n is not positive (checked first), 7401 without a user.
int uaUserSetMaxForwards(UaUser* user, int n);

// Getters: the field, or null (0 for expires, -1 for max forwards) without a user.
const char* uaUserGetRealm(const UaUser* user);
const char* uaUserGetName(const UaUser* user);
const char* uaUserGetPasswd(const UaUser* user);
const char* uaUserGetLocalAddr(const UaUser* user);
const char* uaUserGetLocalHost(const UaUser* user);
const char* uaUserGetContactAddr(const UaUser* user);
int uaUserGetExpires(const UaUser* user);
int uaUserGetMaxForwards(const UaUser* user);

// Appends authz (owned from now on) to the credential list. 7401 without a user, 7406 without authz.
int uaUserAddAuthz(UaUser* user, UaAuthz* authz);
// The first credential whose realm equals realm ignoring case, or null.
UaAuthz* uaUserGetMatchAuthz(const UaUser* user, const char* realm);
