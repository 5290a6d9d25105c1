#include "app/platform/secret_key.h"

#include "app/platform/private_file.h"
#include "cx/cx_random.h"

#include <openssl/crypto.h>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseKey(const std::string& text, SecretKey& key) {
    size_t length = text.find_last_not_of(" \t\r\n") + 1; // npos + 1 == 0 for an all-blank text
    if (length != key.size() * 2) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        int high = hexValue(text[2 * i]);
        int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        key[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// Makes a new key and stores it: over a damaged file (replace), or only where there is none yet.
// 0 stored, 1 another key appeared meanwhile, -1 failure.
int storeNewKey(const std::string& path, bool replace, SecretKey& key) {
    if (cxRandomBytes(key.data(), key.size()) != 0) return -1;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : key) {
        text += kHex[b >> 4];
        text += kHex[b & 0x0f];
    }
    text += '\n';
    int result = privateFileWrite(path, text, replace);
    OPENSSL_cleanse(text.data(), text.size());
    if (result != 0) OPENSSL_cleanse(key.data(), key.size());
    return result;
}

} // namespace

SecretKeyState secretKeyLoad(const std::string& path, SecretKey& key) {
    std::string text;
    PrivateFileRead read = privateFileRead(path, text, true);
    SecretKeyState state = SecretKeyState::SECRET_KEY_UNUSABLE;
    if (read == PrivateFileRead::PRIVATE_FILE_MISSING)
        state = SecretKeyState::SECRET_KEY_MISSING;
    else if (read == PrivateFileRead::PRIVATE_FILE_OK)
        state = parseKey(text, key) ? SecretKeyState::SECRET_KEY_OK : SecretKeyState::SECRET_KEY_DAMAGED;
    OPENSSL_cleanse(text.data(), text.size());
    return state;
}

bool secretKeyObtain(const std::string& path, SecretKey& key) {
    switch (secretKeyLoad(path, key)) {
    case SecretKeyState::SECRET_KEY_OK:
        return true;
    case SecretKeyState::SECRET_KEY_MISSING: {
        int stored = storeNewKey(path, false, key);
        return stored == 0 || (stored == 1 && secretKeyLoad(path, key) == SecretKeyState::SECRET_KEY_OK);
    }
    case SecretKeyState::SECRET_KEY_DAMAGED:
        return storeNewKey(path, true, key) == 0;
    case SecretKeyState::SECRET_KEY_UNUSABLE:
        break;
    }
    return false;
}
