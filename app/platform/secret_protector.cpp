/*
 * Turns a password into its stored form and back. Protect obtains the user's key, creating it if
 * needed, seals the text with AES-256-GCM under a fresh random nonce, and writes kSecretPrefix
 * followed by the Base64 blob. Unprotect strips the prefix, decodes, loads the existing key
 * without creating one, and opens the blob. The key is reread on every call and held in a
 * ScopedKey, so it is wiped when the call returns. kContext is fed as authenticated data, so a
 * blob opens only under the same key and context.
 */
#include "app/platform/secret_protector.h"

#include "app/platform/private_file.h"
#include "app/platform/secret_key.h"
#include "cx/cx_random.h"

#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <utility>
#include <vector>

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Binds every protected value to its purpose and format version.
constexpr unsigned char kContext[] = "dorvex stored password v1";

using Bytes = std::vector<unsigned char>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Wipes the key when it goes out of scope.
struct ScopedKey {
    SecretKey key{};
    ~ScopedKey() { OPENSSL_cleanse(key.data(), key.size()); }
};

std::string base64Encode(const Bytes& data) {
    // EVP_EncodeBlock writes 4 characters per 3 bytes, rounded up, plus a terminating NUL. For
    // example, 28 bytes give 4*10+1 = 41, and the text is then cut to the 40 characters it
    // reports.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(),
                            static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool base64Decode(std::string_view text, Bytes& out) {
    if (text.empty() || text.size() % 4 != 0) return false;
    // Counts trailing '=' characters: "QUI=" gives 4-2-1 = 1. An all-'=' text makes find return
    // npos, so pad equals the length and is rejected.
    size_t pad = text.size() - text.find_last_not_of('=') - 1;
    if (pad > 2) return false;
    out.resize(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    // EVP_DecodeBlock reports 3 bytes for every 4-character group, padding included, so the pad
    // count is removed afterwards.
    if (n < 0 || static_cast<size_t>(n) != out.size()) return false;
    out.resize(out.size() - pad);
    return true;
}

bool seal(const SecretKey& key, std::string_view plain, Bytes& blob) {
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // The layout is a 12-byte nonce, then cipher text as long as plain (GCM adds no padding), then
    // a 16-byte tag. A 10-character password gives 38 bytes, which is 52 Base64 characters.
    blob.assign(kNonceSize + plain.size() + kTagSize, 0);
    unsigned char* nonce = blob.data();
    unsigned char* body = nonce + kNonceSize;
    int length = 0;
    return ctx && cxRandomBytes(nonce, kNonceSize) == 0 &&
           EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
           EVP_EncryptUpdate(ctx.get(), nullptr, &length, kContext, sizeof kContext - 1) == 1 &&
           EVP_EncryptUpdate(ctx.get(), body, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                             static_cast<int>(plain.size())) == 1 &&
           EVP_EncryptFinal_ex(ctx.get(), body + plain.size(), &length) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, body + plain.size()) == 1;
}

bool unseal(const SecretKey& key, Bytes& blob, std::string& plain) {
    // Even an empty password seals to 28 bytes, so anything shorter cannot be a sealed value.
    if (blob.size() < static_cast<size_t>(kNonceSize + kTagSize)) return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    size_t bodySize = blob.size() - kNonceSize - kTagSize;
    unsigned char* nonce = blob.data();
    unsigned char* body = nonce + kNonceSize;
    unsigned char* tag = body + bodySize;
    plain.assign(bodySize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int length = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &length, kContext, sizeof kContext - 1) == 1 &&
              EVP_DecryptUpdate(ctx.get(), out, &length, body, static_cast<int>(bodySize)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), out + bodySize, &length) == 1;
    // Text decrypted from a blob that failed authentication is wiped, so failure leaves plain
    // empty.
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        plain.clear();
    }
    return ok;
}

} // namespace

SecretProtector::SecretProtector(std::string keyPath) : keyPath_(std::move(keyPath)) {}

std::string SecretProtector::KeyPathBeside(const std::string& settingsPath) {
    return privateFileFolder(settingsPath) + "/dorvex.key";
}

bool SecretProtector::IsProtected(std::string_view stored) {
    // substr clamps to the available length, so a value shorter than the prefix simply compares
    // unequal.
    return stored.substr(0, kSecretPrefix.size()) == kSecretPrefix;
}

SecretResult SecretProtector::Protect(std::string_view plain, std::string& out) const {
    ScopedKey key;
    if (!secretKeyObtain(keyPath_, key.key)) return SecretResult::SECRET_NO_KEY;
    Bytes blob;
    // A failed encryption is reported as SECRET_NO_KEY, the only failure result Protect uses.
    if (!seal(key.key, plain, blob)) return SecretResult::SECRET_NO_KEY;
    out = std::string(kSecretPrefix) + base64Encode(blob);
    return SecretResult::SECRET_OK;
}

SecretResult SecretProtector::Unprotect(std::string_view stored, std::string& plain) const {
    plain.clear();
    Bytes blob;
    if (!IsProtected(stored) || !base64Decode(stored.substr(kSecretPrefix.size()), blob))
        return SecretResult::SECRET_BAD_VALUE;
    ScopedKey key;
    // The key is only loaded here: a new key could not open any value stored earlier.
    if (secretKeyLoad(keyPath_, key.key) != SecretKeyState::SECRET_KEY_OK) return SecretResult::SECRET_NO_KEY;
    return unseal(key.key, blob, plain) ? SecretResult::SECRET_OK : SecretResult::SECRET_BAD_VALUE;
}
