// The per-user key that protects stored passwords: 32 random bytes kept as 64 hexadecimal digits in a
// file of mode 0600 owned by the user.
#pragma once

#include <array>
#include <string>

using SecretKey = std::array<unsigned char, 32>;

enum class SecretKeyState {
    SECRET_KEY_OK,
    SECRET_KEY_MISSING,  // no key file
    SECRET_KEY_DAMAGED,  // a file of ours that holds no key
    SECRET_KEY_UNUSABLE, // a file that cannot be read, or that belongs to someone else
};

SecretKeyState secretKeyLoad(const std::string& path, SecretKey& key);

// The key at path; a missing or damaged key file is replaced by a new random key first (a damaged key
// opens nothing anyway). False when no key could be read or made.
bool secretKeyObtain(const std::string& path, SecretKey& key);
