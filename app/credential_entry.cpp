/*
 * Splits and joins the settings' colon-separated credential entries.
 */
#include "app/credential_entry.h"

// "r:u:p:q" gives realm "r", user id "u" and password "p:q". "r" alone gives only the realm. For
// "r:u", the length second - first - 1 overflows to a huge value, which substr clips, so the user
// id is "u".
CredentialEntry SplitCredential(std::string_view entry) {
    CredentialEntry parts;
    size_t first = entry.find(':');
    parts.realm = std::string(entry.substr(0, first));
    if (first == std::string_view::npos) return parts;
    size_t second = entry.find(':', first + 1);
    parts.userId = std::string(entry.substr(first + 1, second - first - 1));
    if (second != std::string_view::npos) parts.password = std::string(entry.substr(second + 1));
    return parts;
}

std::string JoinCredential(const CredentialEntry& entry) {
    return entry.realm + ":" + entry.userId + ":" + entry.password;
}

// For "r:u:p" the result is 4, the index of "p".
size_t CredentialPasswordOffset(std::string_view entry) {
    size_t first = entry.find(':');
    if (first == std::string_view::npos) return std::string_view::npos;
    size_t second = entry.find(':', first + 1);
    return second == std::string_view::npos ? second : second + 1;
}
