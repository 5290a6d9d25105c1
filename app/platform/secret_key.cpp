/*
 * Reads, checks and creates the per-user key file. secretKeyLoad sorts the file into a state and
 * parses its hex digits into the key. secretKeyObtain acts on that state and writes a new random
 * key where the file is missing or damaged. storeNewKey passes replace on to privateFileWrite, so
 * a missing file is only ever created, and a key that appeared meanwhile (result 1) is read back
 * instead of overwritten. The texts here that hold key digits are wiped before their function
 * returns.
 */
#include "app/platform/secret_key.h"

#include "app/platform/private_file.h"
#include "cx/cx_random.h"

#include <charconv>
#include <openssl/crypto.h>

namespace {

bool parseKey(const std::string& text, SecretKey& key) {
    // Trailing blanks, such as the newline storeNewKey appends, are ignored. Leading blanks are
    // not, so they fail the length or digit check.
    size_t length = text.find_last_not_of(" \t\r\n") + 1; // npos + 1 == 0 for an all-blank text
    if (length != key.size() * 2) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const char* digits = text.data() + 2 * i;
        // Each byte comes from exactly two hex digits, so "a7" gives 0xa7. Stopping short of
        // digits + 2 rejects the whole text.
        auto [end, error] = std::from_chars(digits, digits + 2, key[i], 16);
        if (error != std::errc() || end != digits + 2) return false;
    }
    return true;
}

// Makes a new key and stores it: over a damaged file (replace), or only where there is none yet.
// 0 stored, 1 another key appeared meanwhile, -1 failure.
int storeNewKey(const std::string& path, bool replace, SecretKey& key) {
    std::string text = cxRandomHex(key.size() * 2);
    // The random digits are parsed by the same rule as a stored file, so the key in memory matches
    // what is written.
    if (!parseKey(text, key)) return -1;
    text += '\n';
    int result = privateFileWrite(path, text, replace);
    OPENSSL_cleanse(text.data(), text.size());
    // On any failure the key is wiped, so the caller never holds a key that is not the one in the
    // file.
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
        // Result 1 means another key file appeared after the missing check, so that key is loaded
        // and both users of the file share it.
        return stored == 0 || (stored == 1 && secretKeyLoad(path, key) == SecretKeyState::SECRET_KEY_OK);
    }
    case SecretKeyState::SECRET_KEY_DAMAGED:
        return storeNewKey(path, true, key) == 0;
    // An unusable file is left untouched and the key is reported unavailable.
    case SecretKeyState::SECRET_KEY_UNUSABLE:
        break;
    }
    return false;
}
