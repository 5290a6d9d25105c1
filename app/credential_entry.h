// A credential entry of the settings: realm, user id and password joined by ":". Only the first two
// ":" separate the parts, so the password may itself hold ":" (a ":" typed into the realm moves the
// rest of the realm into the user id).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct CredentialEntry {
    std::string realm;
    std::string userId;
    std::string password;
};

// Splits entry at its first two ":"; parts that are not there are empty.
CredentialEntry SplitCredential(std::string_view entry);
// realm + ":" + userId + ":" + password.
std::string JoinCredential(const CredentialEntry& entry);
// Where the password part of entry starts (just after its second ":"), or npos when entry has no
// second ":".
size_t CredentialPasswordOffset(std::string_view entry);
