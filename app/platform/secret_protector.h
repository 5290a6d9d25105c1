// Per-user protection of stored passwords: AES-256-GCM under the user's key (secret_key.h). The
// protected form is kSecretPrefix followed by Base64 of nonce (12 bytes), cipher text and tag (16
// bytes); it holds no character that needs quoting in the settings file, nor ":".
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kSecretPrefix = "{dxgcm1}";

enum class SecretResult {
    SECRET_OK,
    SECRET_NO_KEY,    // no key could be read (or, to protect, made)
    SECRET_BAD_VALUE, // not a protected value, damaged, or protected under another key
};

class SecretProtector {
  public:
    // Protects with the key kept in the file at keyPath; the key is read at every call, so a key
    // file that is replaced while the phone runs is noticed.
    explicit SecretProtector(std::string keyPath);

    // The key file beside a settings file: same folder, "dorvex.key".
    static std::string KeyPathBeside(const std::string& settingsPath);
    // True when stored carries the protected form's prefix.
    static bool IsProtected(std::string_view stored);

    const std::string& KeyPath() const { return keyPath_; }

    // Sets out to the protected form of plain, making the key file when there is none.
    SecretResult Protect(std::string_view plain, std::string& out) const;
    // Sets plain to the text that stored protects; plain is left empty on failure.
    SecretResult Unprotect(std::string_view stored, std::string& plain) const;

  private:
    std::string keyPath_;
};
