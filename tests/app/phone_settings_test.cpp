/*
 * Tests PhoneSettings over a real settings file and key file in a temporary folder. Each PhoneRun
 * opens an IniProfileStore, a SecretProtector on the key beside it and PhoneSettings on both, as
 * one run of the phone would; tests save in one run and load in a fresh one, or read the file
 * directly through stored() to see what actually reached disk. Status lines from debug printing
 * are collected by a sink set in SetUp and cleared in TearDown. The cases cover defaults, round
 * trips, the transport flag, the history ring, packed lists, credential splitting, and password
 * protection when the key or a protected value is lost or damaged.
 */
#include "app/credential_entry.h"
#include "app/phone_settings.h"
#include "app/platform/ini_profile_store.h"
#include "cx/debug_print.h"
#include "temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// An address from the documentation range, passed to Load as the local IP; defaults that name the
// local address take it.
constexpr const char* kLocalIp = "192.0.2.7";

// One run of the phone: the store and the key opened afresh on the same files.
struct PhoneRun {
    // Members are built in declaration order, so store and secrets exist before settings takes
    // both.
    PhoneRun(const std::string& path, const std::string& keyPath)
        : store(path), secrets(keyPath), settings(store, secrets) {}
    IniProfileStore store;
    SecretProtector secrets;
    PhoneSettings settings;
};

class PhoneSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Lines may arrive from other threads, so both the sink and statusLines hold linesLock.
        debugPrintSetSink([this](const char* text) {
            std::lock_guard<std::mutex> hold(linesLock);
            lines.emplace_back(text);
        });
    }
    void TearDown() override { debugPrintClearSink(); }

    // Load runs here; the returned run keeps store, key and settings alive together until it is
    // replaced or destroyed.
    std::unique_ptr<PhoneRun> start() {
        auto run = std::make_unique<PhoneRun>(path, keyPath);
        run->settings.Load(kLocalIp);
        return run;
    }
    // What a later run reads from the file, without PhoneSettings in between.
    std::string stored(const std::string& section, const std::string& key) {
        // A fresh store per call, so the result reflects the file rather than any open store's
        // memory; "<missing>" marks an absent key.
        return IniProfileStore(path).ReadString(section, key, "<missing>");
    }
    std::vector<std::string> statusLines() {
        std::lock_guard<std::mutex> hold(linesLock);
        return lines;
    }

    TempFolder folder;
    std::string path = folder / "KIV, VELT/dorvex.ini";
    // The key path is derived from the settings path, which puts the key file beside the settings
    // file.
    std::string keyPath = SecretProtector::KeyPathBeside(path);
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(PhoneSettingsTest, FirstStartGivesTheDefaults) {
    auto run = start();
    const PhoneSettings& s = run->settings;
    EXPECT_EQ(s.Use_Proxy, 0);
    EXPECT_EQ(s.Proxy_IP, "127.0.0.1");
    EXPECT_EQ(s.Proxy_Port, 5060);
    EXPECT_EQ(s.Proxy_TCP, 0);
    EXPECT_EQ(s.Use_Registrar, 0);
    EXPECT_EQ(s.Registrar_IP, "127.0.0.1");
    EXPECT_EQ(s.Registrar_Port, 5060);
    EXPECT_EQ(s.Expire_Time, 3600);
    EXPECT_EQ(s.Display_Name, "KIV USER");
    EXPECT_EQ(s.Username, "ua1");
    EXPECT_EQ(s.Contact_Addr, "sip:ua1@192.0.2.7:5060");
    EXPECT_EQ(s.Public_Addr, "sip:ua1@192.0.2.7:5060");
    EXPECT_EQ(s.Local_IP, kLocalIp);
    EXPECT_EQ(s.Local_TCP, 0);
    EXPECT_EQ(s.Local_Port, 5060);
    EXPECT_EQ(s.Local_Host, "");
    EXPECT_EQ(s.History, PhoneSettings::Slots{});
    EXPECT_EQ(s.HistoryCount, 0);
    EXPECT_EQ(s.Credential, PhoneSettings::Slots{});
    EXPECT_EQ(s.CredentialCount, 0);
    EXPECT_EQ(s.Codec, (PhoneSettings::Slots{"G711 u-law", "G711 a-law", "G729", "GSM"}));
    EXPECT_EQ(s.CodecCount, 4);
    // fileMode gives -1 when there is no file: Load alone created nothing.
    EXPECT_EQ(fileMode(path), -1) << "loading writes nothing";
}

TEST_F(PhoneSettingsTest, DefaultContactNamesUa1WhateverTheUsername) {
    // The temporary PhoneRun is used only for its store and is destroyed at the end of the
    // statement, before start() opens the file again.
    PhoneRun(path, keyPath).store.WriteString("User_Info", "Username", "bob");
    auto run = start();
    EXPECT_EQ(run->settings.Username, "bob");
    // The default contact is built from ua1, the local IP and port 5060, not from the loaded
    // Username.
    EXPECT_EQ(run->settings.Contact_Addr, "sip:ua1@192.0.2.7:5060");
}

TEST_F(PhoneSettingsTest, EverySettingReadsBackUnchangedInTheNextRun) {
    {
        auto run = start();
        PhoneSettings& s = run->settings;
        s.Use_Proxy = 1;
        s.Proxy_IP = "10.0.0.1";
        s.Proxy_Port = 5070;
        s.Proxy_TCP = 1;
        s.Use_Registrar = 1;
        s.Registrar_IP = "10.0.0.2";
        // A negative port is stored and read back as it is.
        s.Registrar_Port = -1; // taken as stored, without range checks
        s.Expire_Time = 60;
        // Quotes, commas, semicolons, '=' and leading and trailing blanks must all survive the
        // file.
        s.Display_Name = " Alice \"A\", Smith; =x ";
        s.Username = "alice";
        s.Contact_Addr = "sip:alice@10.0.0.9:5062; transport=tcp";
        s.Public_Addr = "sip:alice@10.0.0.1:5070";
        s.Local_IP = "10.0.0.9";
        s.Local_TCP = 1;
        s.Local_Port = 5062;
        s.History[3] = "sip:bob@example.com;lr";
        s.Credential[0] = "example.com:alice:pw=1;2";
        s.Credential[1] = "other:bob:";
        s.Codec = {"G729", "G711 a-law"};
        s.Save();
    }
    auto run = start();
    const PhoneSettings& s = run->settings;
    EXPECT_EQ(s.Use_Proxy, 1);
    EXPECT_EQ(s.Proxy_IP, "10.0.0.1");
    EXPECT_EQ(s.Proxy_Port, 5070);
    EXPECT_EQ(s.Proxy_TCP, 1);
    EXPECT_EQ(s.Use_Registrar, 1);
    EXPECT_EQ(s.Registrar_IP, "10.0.0.2");
    EXPECT_EQ(s.Registrar_Port, -1);
    EXPECT_EQ(s.Expire_Time, 60);
    EXPECT_EQ(s.Display_Name, " Alice \"A\", Smith; =x ");
    EXPECT_EQ(s.Username, "alice");
    EXPECT_EQ(s.Contact_Addr, "sip:alice@10.0.0.9:5062; transport=tcp");
    EXPECT_EQ(s.Public_Addr, "sip:alice@10.0.0.1:5070");
    EXPECT_EQ(s.Local_IP, "10.0.0.9");
    EXPECT_EQ(s.Local_TCP, 1);
    EXPECT_EQ(s.Local_Port, 5062);
    EXPECT_EQ(s.History[3], "sip:bob@example.com;lr");
    // History is not packed: the entry stays in slot 3, and the count is the number of non-empty
    // slots.
    EXPECT_EQ(s.HistoryCount, 1);
    EXPECT_EQ(s.Credential, (PhoneSettings::Slots{"example.com:alice:pw=1;2", "other:bob:"}));
    EXPECT_EQ(s.CredentialCount, 2);
    EXPECT_EQ(s.Codec, (PhoneSettings::Slots{"G729", "G711 a-law"}));
    EXPECT_EQ(s.CodecCount, 2);
    // A clean round trip prints no status lines.
    EXPECT_TRUE(statusLines().empty());
}

TEST_F(PhoneSettingsTest, TransportFlagIsTcpOnlyForTcpInAnyLetterCase) {
    // Only the exact letters TCP in any case give 1; blanks, other words, prefixes and empty text
    // give 0, and Save writes back TCP or UDP.
    const std::pair<const char*, int> cases[] = {
        {"TCP", 1},  {"Tcp", 1}, {"tcp", 1}, {"tCp", 1},  {"TCP ", 0},
        {" TCP", 0}, {"UDP", 0}, {"", 0},    {"tcpx", 0}, {"tc", 0},
    };
    for (const auto& [text, flag] : cases) {
        {
            PhoneRun run(path, keyPath);
            run.store.WriteString("Proxy", "Proxy_Transport", text);
            run.store.WriteString("Local_Settings", "Transport", text);
        }
        auto run = start();
        EXPECT_EQ(run->settings.Proxy_TCP, flag) << '"' << text << '"';
        EXPECT_EQ(run->settings.Local_TCP, flag) << '"' << text << '"';
        run->settings.Save();
        EXPECT_EQ(stored("Proxy", "Proxy_Transport"), flag ? "TCP" : "UDP");
        EXPECT_EQ(stored("Local_Settings", "Transport"), flag ? "TCP" : "UDP");
    }
}

TEST_F(PhoneSettingsTest, HistoryIgnoresDuplicatesAndTurnsAsARingOnceFull) {
    auto run = start();
    PhoneSettings& s = run->settings;
    s.AddHistory("sip:bob@example.com");
    s.AddHistory("sip:bob@example.com");
    EXPECT_EQ(s.HistoryCount, 1);
    // Duplicates are compared with letter case, so the capitalised user counts as a new entry.
    s.AddHistory("sip:Bob@example.com");
    EXPECT_EQ(s.HistoryCount, 2);
    EXPECT_EQ(s.History[1], "sip:Bob@example.com");
    // AddHistory writes the slot to the file at once, without Save.
    EXPECT_EQ(stored("History", "URL#1"), "sip:Bob@example.com") << "each dial is written at once";

    for (int i = 2; i < 10; ++i)
        s.AddHistory("sip:u" + std::to_string(i) + "@example.com");
    // Ten distinct dials fill all ten slots; from here on each new dial overwrites a slot.
    EXPECT_EQ(s.HistoryCount, 10);
    s.AddHistory("sip:eleventh@example.com");
    // At count 10 the eleventh dial lands in slot 1 and the twelfth in slot 2, so slot 0 keeps the
    // first dial in this round.
    EXPECT_EQ(s.History[1], "sip:eleventh@example.com");
    EXPECT_EQ(s.History[0], "sip:bob@example.com");
    s.AddHistory("sip:twelfth@example.com");
    EXPECT_EQ(s.History[2], "sip:twelfth@example.com");
    EXPECT_EQ(stored("History", "URL#2"), "sip:twelfth@example.com");
    s.AddHistory("");
    // An empty dial changes neither the count nor any slot.
    EXPECT_EQ(s.HistoryCount, 12);
    EXPECT_EQ(s.History[3], "sip:u3@example.com") << "an empty dial blanks no slot";

    // After a restart the count is 10 again: the next overwrite goes to slot 1.
    run = start();
    // Reload counts non-empty slots, 10 here, so the ring position restarts from that count, not
    // from where the last run stopped.
    EXPECT_EQ(run->settings.HistoryCount, 10);
    run->settings.AddHistory("sip:after-restart@example.com");
    EXPECT_EQ(run->settings.History[1], "sip:after-restart@example.com");
}

// With gaps, a new dial fills the lowest empty slot, slot 1 here between the two stored entries,
// and slot 2 is left alone.
TEST_F(PhoneSettingsTest, HistoryFillsTheLowestGapFirst) {
    {
        PhoneRun run(path, keyPath);
        run.store.WriteString("History", "URL#0", "sip:a@x");
        run.store.WriteString("History", "URL#2", "sip:c@x");
    }
    auto run = start();
    EXPECT_EQ(run->settings.HistoryCount, 2);
    run->settings.AddHistory("sip:b@x");
    EXPECT_EQ(run->settings.History[1], "sip:b@x");
    EXPECT_EQ(run->settings.History[2], "sip:c@x");
}

TEST_F(PhoneSettingsTest, DeletingACredentialPacksTheList) {
    {
        auto run = start();
        PhoneSettings& s = run->settings;
        s.Credential = {"r1:u1:p1", "r2:u2:p2", "r3:u3:p3"};
        s.CredentialCount = 3;
        s.Save();
        // Indexes outside 0..CredentialCount-1 are refused; deleting slot 0 moves the later
        // entries down one and lowers the count.
        EXPECT_FALSE(s.DeleteCredential(3));
        EXPECT_FALSE(s.DeleteCredential(-1));
        EXPECT_TRUE(s.DeleteCredential(0));
        EXPECT_EQ(s.Credential, (PhoneSettings::Slots{"r2:u2:p2", "r3:u3:p3"}));
        EXPECT_EQ(s.CredentialCount, 2);
        s.Save();
    }
    // The second Save writes the emptied third slot as empty text, which is why stored() returns
    // "" rather than "<missing>".
    EXPECT_EQ(stored("Credential", "Credential#2"), "");
    auto run = start();
    EXPECT_EQ(run->settings.Credential, (PhoneSettings::Slots{"r2:u2:p2", "r3:u3:p3"}));
    EXPECT_EQ(run->settings.CredentialCount, 2);
}

TEST_F(PhoneSettingsTest, ListsWithGapsAreReadPacked) {
    {
        PhoneRun run(path, keyPath);
        run.store.WriteString("Credential", "Credential#1", "r:u:p");
        run.store.WriteString("Codec", "Codec#1", "");
    }
    auto run = start();
    EXPECT_EQ(run->settings.Credential[0], "r:u:p");
    EXPECT_EQ(run->settings.CredentialCount, 1);
    // An explicit empty Codec#1 overrides that slot's default codec and is then dropped, so the
    // list packs to three.
    EXPECT_EQ(run->settings.Codec, (PhoneSettings::Slots{"G711 u-law", "G729", "GSM"}));
    EXPECT_EQ(run->settings.CodecCount, 3);
}

// Only the first two colons split an entry: colons in the password survive, while a colon typed
// into the realm shifts text, so "my:realm:bob:pw" splits into my, realm and bob:pw, though the
// whole entry reads back unchanged.
TEST_F(PhoneSettingsTest, PasswordWithColonsReadsBackWhole) {
    {
        auto run = start();
        run->settings.Credential[0] = JoinCredential({"example.com", "alice", "pa:ss::word:"});
        run->settings.Credential[1] = "my:realm:bob:pw"; // a ":" typed into the realm
        run->settings.CredentialCount = 2;
        run->settings.Save();
    }
    auto run = start();
    CredentialEntry first = SplitCredential(run->settings.Credential[0]);
    EXPECT_EQ(first.realm, "example.com");
    EXPECT_EQ(first.userId, "alice");
    EXPECT_EQ(first.password, "pa:ss::word:");
    EXPECT_EQ(run->settings.Credential[1], "my:realm:bob:pw");
    CredentialEntry second = SplitCredential(run->settings.Credential[1]);
    EXPECT_EQ(second.realm, "my");
    EXPECT_EQ(second.userId, "realm");
    EXPECT_EQ(second.password, "bob:pw");
}

TEST(CredentialEntry, SplitsAtTheFirstTwoColonsOnly) {
    struct Case {
        const char* entry;
        const char* realm;
        const char* userId;
        const char* password;
        // passwordAt is the offset where the password starts, or npos when there are fewer than
        // two colons; in "r:u:p:q" the second colon is at 3, so the password starts at 4.
        size_t passwordAt;
    } cases[] = {
        {"", "", "", "", std::string::npos},
        {"realm", "realm", "", "", std::string::npos},
        {"realm:user", "realm", "user", "", std::string::npos},
        {"realm:user:", "realm", "user", "", 11},
        {"::", "", "", "", 2},
        {"r:u:p:q", "r", "u", "p:q", 4},
    };
    for (const Case& c : cases) {
        CredentialEntry parts = SplitCredential(c.entry);
        EXPECT_EQ(parts.realm, c.realm) << c.entry;
        EXPECT_EQ(parts.userId, c.userId) << c.entry;
        EXPECT_EQ(parts.password, c.password) << c.entry;
        EXPECT_EQ(CredentialPasswordOffset(c.entry), c.passwordAt) << c.entry;
    }
}

TEST_F(PhoneSettingsTest, SettingsFileNeverHoldsAPasswordInClear) {
    const std::string passwords[] = {"Tr0ub4dor&3", "correct horse:battery", "\"quoted secret\""};
    {
        auto run = start();
        for (int i = 0; i < 3; ++i)
            run->settings.Credential[i] = "realm" + std::to_string(i) + ":user:" + passwords[i];
        run->settings.CredentialCount = 3;
        run->settings.Save();
    }
    std::string file = readWholeFile(path);
    for (const std::string& password : passwords) {
        EXPECT_EQ(file.find(password), std::string::npos) << password;
        // A six-character slice of each password is searched too, so a password stored in part
        // would also fail.
        EXPECT_EQ(file.find(password.substr(1, 6)), std::string::npos) << password;
    }
    // Realm and user stay readable; the password is replaced by protected text starting with
    // kSecretPrefix.
    EXPECT_NE(file.find("Credential#0=realm0:user:" + std::string(kSecretPrefix)), std::string::npos);
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_EQ(fileMode(keyPath), 0600);

    auto run = start();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SplitCredential(run->settings.Credential[i]).password, passwords[i]);
}

TEST_F(PhoneSettingsTest, PlainEntryIsReadAndRewrittenProtected) {
    // A plain entry written directly to the file: it loads as it is, the next Save stores its
    // password protected, and a later run still reads the original.
    PhoneRun(path, keyPath).store.WriteString("Credential", "Credential#0", "example.com:alice:plain:pw");
    {
        auto run = start();
        EXPECT_EQ(run->settings.Credential[0], "example.com:alice:plain:pw");
        EXPECT_EQ(run->settings.CredentialCount, 1);
        run->settings.Save();
    }
    std::string entry = stored("Credential", "Credential#0");
    EXPECT_EQ(entry.rfind("example.com:alice:" + std::string(kSecretPrefix), 0), 0u) << entry;
    EXPECT_EQ(readWholeFile(path).find("plain:pw"), std::string::npos);
    EXPECT_EQ(start()->settings.Credential[0], "example.com:alice:plain:pw");
}

// A status line that tells the user which password to enter again, and never shows it.
void expectPasswordLine(const std::vector<std::string>& lines, const std::string& password) {
    // Exactly one line, naming the slot numbered from one (slot 0 is "credential 1") with its
    // realm, and holding neither the password nor the protected prefix.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("credential 1 (realm \"example.com\")"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(password), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(kSecretPrefix), std::string::npos) << lines[0];
}

// The three ways the key can stop matching the stored passwords; the parameterised test below runs
// once for each.
enum class KeyMishap { Missing, Replaced, Damaged };

const char* mishapText(KeyMishap mishap) {
    switch (mishap) {
    case KeyMishap::Missing:
        return "Missing";
    case KeyMishap::Replaced:
        return "Replaced";
    case KeyMishap::Damaged:
        return "Damaged";
    }
    return "Unknown";
}
// Lets googletest print the parameter by name in failure messages.
void PrintTo(KeyMishap mishap, std::ostream* out) {
    *out << mishapText(mishap);
}
// Gives each instantiated test a readable name suffix.
std::string mishapName(const ::testing::TestParamInfo<KeyMishap>& info) {
    return mishapText(info.param);
}

class PhoneSettingsKeyTest : public PhoneSettingsTest, public ::testing::WithParamInterface<KeyMishap> {};

TEST_P(PhoneSettingsKeyTest, LostKeyLeavesThePhoneUsable) {
    {
        auto run = start();
        run->settings.Username = "alice";
        run->settings.Credential[0] = "example.com:alice:s3cret";
        run->settings.CredentialCount = 1;
        run->settings.Save();
    }
    // Missing deletes the key, Replaced copies in a working key from another folder, and Damaged
    // overwrites the key with text that is not a key.
    switch (GetParam()) {
    case KeyMishap::Missing:
        std::filesystem::remove(keyPath);
        break;
    case KeyMishap::Replaced: {
        TempFolder other;
        std::string ignored;
        // Protect is called so that a key file exists in the other folder; its output is ignored.
        SecretProtector(other / "dorvex.key").Protect("x", ignored);
        std::filesystem::copy_file(other / "dorvex.key", keyPath,
                                   std::filesystem::copy_options::overwrite_existing);
        break;
    }
    case KeyMishap::Damaged:
        writeWholeFile(keyPath, "garbage");
        break;
    }

    auto run = start();
    EXPECT_EQ(run->settings.Username, "alice");
    // Other settings still load; the entry keeps realm and user with an empty password and still
    // counts, and one status line asks for the password again.
    EXPECT_EQ(run->settings.Credential[0], "example.com:alice:");
    EXPECT_EQ(run->settings.CredentialCount, 1);
    expectPasswordLine(statusLines(), "s3cret");

    // The user enters the password again; it is stored under a working key.
    run->settings.Credential[0] = "example.com:alice:n3w";
    run->settings.Save();
    EXPECT_EQ(start()->settings.Credential[0], "example.com:alice:n3w");
    // The new password is saved under the key now in place, and reading it adds no second status
    // line.
    EXPECT_EQ(statusLines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Mishaps, PhoneSettingsKeyTest,
                         ::testing::Values(KeyMishap::Missing, KeyMishap::Replaced, KeyMishap::Damaged),
                         mishapName);

TEST_F(PhoneSettingsTest, DamagedProtectedValueReadsAsEmptyPassword) {
    {
        auto run = start();
        run->settings.Credential[0] = "example.com:alice:s3cret";
        run->settings.Save();
    }
    std::string entry = stored("Credential", "Credential#0");
    // Changes the last character and drops one character near the end, so the stored value no
    // longer matches what was protected; the damaged entry goes back through a plain store, not
    // through PhoneSettings.
    entry.back() = entry.back() == 'A' ? 'B' : 'A';
    entry.erase(entry.size() - 6, 1);
    PhoneRun(path, keyPath).store.WriteString("Credential", "Credential#0", entry);

    auto run = start();
    EXPECT_EQ(run->settings.Credential[0], "example.com:alice:");
    expectPasswordLine(statusLines(), "s3cret");
}

TEST_F(PhoneSettingsTest, PasswordThatCannotBeProtectedIsNotWritten) {
    writeWholeFile(folder / "plain", "a file, not a folder");
    IniProfileStore store(path);
    // The key path lies under a plain file, so no key can be created and the password cannot be
    // protected.
    SecretProtector nowhere(folder / "plain/dorvex.key");
    PhoneSettings settings(store, nowhere);
    settings.Load(kLocalIp);
    settings.Credential[0] = "example.com:alice:s3cret";
    settings.CredentialCount = 1;
    settings.Save();

    // Save writes the entry with its password left empty and reports it, rather than storing it in
    // clear.
    EXPECT_EQ(stored("Credential", "Credential#0"), "example.com:alice:");
    EXPECT_EQ(readWholeFile(path).find("s3cret"), std::string::npos);
    expectPasswordLine(statusLines(), "s3cret");
    EXPECT_EQ(settings.Credential[0], "example.com:alice:s3cret") << "kept for this run";
}

} // namespace
