/*
 * Tests that SecretProtector turns values into stored text and back through Protect and Unprotect.
 * The key file is created beside a settings path with mode 0600 on the first Protect and then
 * kept. Damaged, cut, foreign or unprefixed values give SECRET_BAD_VALUE with an emptied output. A
 * key that is missing, damaged, owned by another user or impossible to create gives SECRET_NO_KEY.
 * Each test gets a fresh TempFolder and one protector bound to the key path derived from it.
 */
#include "app/platform/secret_protector.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class SecretProtectorTest : public ::testing::Test {
  protected:
    // Fails the test without stopping it when Protect does not return SECRET_OK, and still returns
    // whatever was written to out.
    std::string protect(const std::string& plain) {
        std::string out;
        EXPECT_EQ(secrets.Protect(plain, out), SecretResult::SECRET_OK);
        return out;
    }
    SecretResult unprotect(const std::string& stored, std::string& plain) {
        return secrets.Unprotect(stored, plain);
    }

    // Members initialise in declaration order: keyPath reads folder and secrets reads keyPath, so
    // reordering these three would use members not yet built.
    TempFolder folder;
    std::string keyPath = SecretProtector::KeyPathBeside(folder / "dorvex.ini");
    SecretProtector secrets{keyPath};
};

TEST_F(SecretProtectorTest, ProtectedTextsOpenToTheOriginal) {
    EXPECT_EQ(keyPath, folder / "dorvex.key");
    // The cases cover empty text, the ':' character, an embedded NUL (length 8 given explicitly,
    // since the literal alone would stop at the NUL), a long value and non-ASCII bytes.
    const std::string plains[] = {
        "", "s3cret", "pass:with:colons", std::string("nul\0byte", 8), std::string(300, 'x'), "\xff\xfe\n"};
    for (const std::string& plain : plains) {
        std::string stored = protect(plain);
        EXPECT_TRUE(SecretProtector::IsProtected(stored));
        EXPECT_EQ(stored.find(':'), std::string::npos);
        // Only values longer than 3 are searched for, because a very short plaintext could turn up
        // in the stored text by chance.
        if (plain.size() > 3) {
            EXPECT_EQ(stored.find(plain), std::string::npos);
        }
        // Preset to "junk" so the equality check proves Unprotect replaces the output instead of
        // appending to it or leaving it alone.
        std::string opened = "junk";
        EXPECT_EQ(unprotect(stored, opened), SecretResult::SECRET_OK);
        EXPECT_EQ(opened, plain);
    }
    EXPECT_NE(protect("same"), protect("same")) << "each value gets its own nonce";
}

TEST_F(SecretProtectorTest, KeyFileIsMadeOncePrivateAndKept) {
    // -1 means no file exists yet, so the key is created by the first Protect and not by the
    // constructor.
    EXPECT_EQ(fileMode(keyPath), -1);
    std::string stored = protect("pw");
    EXPECT_EQ(fileMode(keyPath), 0600);
    std::string key = readWholeFile(keyPath);
    EXPECT_EQ(key.size(), 65u);
    protect("again");
    // A second Protect must reuse the key on disk, not rewrite it.
    EXPECT_EQ(readWholeFile(keyPath), key);

    std::string opened;
    // A new protector over the same path stands for a later run that must read the existing key
    // from disk.
    EXPECT_EQ(SecretProtector(keyPath).Unprotect(stored, opened), SecretResult::SECRET_OK) << "a later run";
    EXPECT_EQ(opened, "pw");
}

TEST_F(SecretProtectorTest, DamagedOrForeignValuesNeverOpen) {
    std::string stored = protect("s3cret-password");
    std::string flipped = stored;
    // Changes one character 20 places past the prefix to 'A', or to 'B' if it was already 'A', so
    // the value always differs from stored.
    flipped[kSecretPrefix.size() + 20] = flipped[kSecretPrefix.size() + 20] == 'A' ? 'B' : 'A';

    TempFolder other;
    std::string foreign;
    ASSERT_EQ(SecretProtector(other / "dorvex.key").Protect("s3cret-password", foreign),
              SecretResult::SECRET_OK);

    // Each entry must fail with SECRET_BAD_VALUE and an emptied output: a flipped character, a
    // value made with another folder's key, a value missing its last 4 characters, a bare prefix,
    // a prefix with characters outside the encoding, a prefix with a body too short, and plain
    // text.
    const std::string bad[] = {
        flipped,
        foreign,
        stored.substr(0, stored.size() - 4),
        std::string(kSecretPrefix),
        std::string(kSecretPrefix) + "!!!!",
        std::string(kSecretPrefix) + "AAAA",
        "s3cret-password",
    };
    for (const std::string& value : bad) {
        std::string opened = "junk";
        EXPECT_EQ(unprotect(value, opened), SecretResult::SECRET_BAD_VALUE) << value;
        EXPECT_EQ(opened, "");
    }
}

TEST_F(SecretProtectorTest, MissingKeyOpensNothingAndADamagedKeyIsReplaced) {
    std::string stored = protect("pw");
    std::filesystem::remove(keyPath);
    std::string opened;
    EXPECT_EQ(unprotect(stored, opened), SecretResult::SECRET_NO_KEY);

    // A damaged key makes Unprotect report SECRET_NO_KEY, while Protect replaces it with a fresh
    // 65-byte key. Values made with the old key then give SECRET_BAD_VALUE instead.
    writeWholeFile(keyPath, "not a key\n");
    EXPECT_EQ(unprotect(stored, opened), SecretResult::SECRET_NO_KEY);
    std::string fresh = protect("new");
    EXPECT_EQ(readWholeFile(keyPath).size(), 65u);
    EXPECT_EQ(unprotect(fresh, opened), SecretResult::SECRET_OK);
    EXPECT_EQ(opened, "new");
    EXPECT_EQ(unprotect(stored, opened), SecretResult::SECRET_BAD_VALUE);
}

TEST_F(SecretProtectorTest, KeyOfAnotherUserIsNeitherUsedNorReplaced) {
    // Changing the file's owner needs root, so other users skip this test.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the key file away";
    std::string stored = protect("pw");
    std::string key = readWholeFile(keyPath);
    // Once the file belongs to another owner, both Unprotect and Protect report SECRET_NO_KEY and
    // leave its bytes untouched.
    ASSERT_EQ(::chown(keyPath.c_str(), 65534, 65534), 0);
    std::string opened, out;
    EXPECT_EQ(unprotect(stored, opened), SecretResult::SECRET_NO_KEY);
    EXPECT_EQ(secrets.Protect("pw", out), SecretResult::SECRET_NO_KEY);
    EXPECT_EQ(readWholeFile(keyPath), key);
}

TEST_F(SecretProtectorTest, NoKeyWhereNoneCanBeMade) {
    // A regular file used as the key's parent folder, so the key file can never be created and out
    // stays empty.
    writeWholeFile(folder / "plain", "a file, not a folder");
    SecretProtector nowhere(folder / "plain/dorvex.key");
    std::string out;
    EXPECT_EQ(nowhere.Protect("pw", out), SecretResult::SECRET_NO_KEY);
    EXPECT_EQ(out, "");
}

} // namespace
