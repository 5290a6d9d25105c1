/*
 * Tests the INI-backed settings store by what it leaves on disk. Each test writes through one
 * IniProfileStore and usually reads back through a fresh one on the same path, so only what
 * reached the file counts. The cases cover awkward values, defaults for missing or unparsable
 * entries, permissions, merging into a hand-written file, batched writes between BeginUpdate and
 * EndUpdate, refused names, and paths where nothing can be read or written. The last test checks
 * DefaultPath against XDG_CONFIG_HOME and HOME, with ScopedEnv putting the environment back
 * afterwards.
 */
#include "app/platform/ini_profile_store.h"
#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

class IniProfileStoreTest : public ::testing::Test {
  protected:
    TempFolder folder;
    // The file sits one folder below the temporary folder, so the store has to create that folder
    // itself; the folder name holds a comma and a space.
    std::string path = folder / "KIV, VELT/dorvex.ini";
};

// Texts that a naive INI file would cut, split or misread.
TEST_F(IniProfileStoreTest, AwkwardTextsReadBackUnchangedInALaterRun) {
    // Each text is written under its own key Key#i and read back by a later store, so the file
    // format itself must carry it unchanged.
    const std::string texts[] = {
        "a=b=c",
        ";starts like a comment",
        "#starts like a comment",
        "\"quoted\"",
        "\"",
        "trailing quote\"",
        "one, two, three",
        " leading blank",
        "trailing blank ",
        "\ttab",
        "two\nlines",
        "\r\n[Credential]\nCredential#0=injected",
        "back\\slash \\n not an escape",
        std::string("nul\0inside", 10),
        "\x7f\x01",
        "caf\xc3\xa9",
        "[not a section]",
        "",
    };
    {
        // The inner scope destroys the writing store before the reader opens, so the reader sees
        // only what reached the file.
        IniProfileStore store(path);
        for (size_t i = 0; i < std::size(texts); ++i)
            ASSERT_TRUE(store.WriteString("Texts", "Key#" + std::to_string(i), texts[i])) << i;
    }
    IniProfileStore later(path);
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(later.ReadString("Texts", "Key#" + std::to_string(i), "missing"), texts[i]) << i;
    // The text holding a line break and a section header must stay inside its value; if written
    // raw, Credential#0 would read back as a real key instead of the default.
    EXPECT_EQ(later.ReadString("Credential", "Credential#0", "missing"), "missing");
}

TEST_F(IniProfileStoreTest, MissingValuesGiveTheDefaultAndEmptyOnesStayEmpty) {
    IniProfileStore store(path);
    EXPECT_EQ(store.ReadString("Proxy", "Proxy_IP", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(store.ReadInt("Proxy", "Proxy_Port", 5060), 5060);
    // An empty value is stored and counts as present, so the default is no longer returned for it.
    ASSERT_TRUE(store.WriteString("Proxy", "Proxy_IP", ""));
    EXPECT_EQ(store.ReadString("Proxy", "Proxy_IP", "127.0.0.1"), "");
    EXPECT_EQ(store.ReadString("Proxy", "Other", "d"), "d");
    EXPECT_EQ(store.ReadString("Other", "Proxy_IP", "d"), "d");
}

TEST_F(IniProfileStoreTest, IntegersRoundTripAndNonNumbersGiveTheDefault) {
    {
        IniProfileStore store(path);
        // Covers both int limits; the minimum is spelled -2147483647 - 1 because 2147483648 alone
        // does not fit an int. A fresh store reads each value, so each write must reach the file
        // at once.
        for (int value : {0, 1, -1, 5060, 2147483647, -2147483647 - 1}) {
            ASSERT_TRUE(store.WriteInt("Ints", "V", value));
            EXPECT_EQ(IniProfileStore(path).ReadInt("Ints", "V", 42), value);
        }
    }
    // Each text is refused whole: an empty text, trailing letters, an inner blank, hex, one past
    // either int limit and a decimal all give the default 42.
    const char* notNumbers[] = {"", "abc", "12abc", "1 2", "0x10", "2147483648", "-2147483649", "1.5"};
    for (const char* text : notNumbers) {
        IniProfileStore store(path);
        ASSERT_TRUE(store.WriteString("Ints", "V", text));
        EXPECT_EQ(store.ReadInt("Ints", "V", 42), 42) << text;
    }
}

TEST_F(IniProfileStoreTest, FileIsPrivateAndWrittenWithoutLeftovers) {
    IniProfileStore store(path);
    ASSERT_TRUE(store.WriteString("User_Info", "Username", "alice"));
    // fileMode gives the permission bits: the file is owner read/write only and the folder the
    // store created is owner-only.
    EXPECT_EQ(fileMode(path), 0600);
    EXPECT_EQ(fileMode(folder / "KIV, VELT"), 0700);

    // A file the user left readable by others becomes private at the next write.
    ::chmod(path.c_str(), 0644);
    ASSERT_TRUE(store.WriteString("User_Info", "Username", "bob"));
    EXPECT_EQ(fileMode(path), 0600);

    // Only the settings file may remain in the folder: writing must leave no other files behind.
    int entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder / "KIV, VELT"))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(IniProfileStoreTest, HandWrittenFileIsReadAndItsOtherLinesAreKept) {
    std::filesystem::create_directories(folder / "KIV, VELT");
    // A byte-order mark, CRLF endings, a lower-case section and key, blanks around the key and
    // value, and comment lines; reads ignore letter case in names and trim the blanks.
    writeWholeFile(path, "\xEF\xBB\xBF; my phone\r\n"
                         "[proxy]\r\n"
                         "  proxy_ip =  10.0.0.1  \r\n"
                         "# port below\r\n"
                         "Proxy_Port=5070\r\n"
                         "\r\n"
                         "[Mine]\r\n"
                         "note=keep me\r\n");
    IniProfileStore store(path);
    EXPECT_EQ(store.ReadString("Proxy", "Proxy_IP", ""), "10.0.0.1");
    EXPECT_EQ(store.ReadInt("PROXY", "PROXY_PORT", 0), 5070);

    // Rewriting keeps the file's own section spelling, comments and foreign sections, drops the
    // byte-order mark and CRLF, gives the changed key the caller's spelling, and puts the new key
    // after the last key of its section, before the blank line.
    ASSERT_TRUE(store.WriteString("Proxy", "Proxy_IP", "10.0.0.2"));
    ASSERT_TRUE(store.WriteString("Proxy", "Proxy_Transport", "TCP"));
    EXPECT_EQ(readWholeFile(path), "; my phone\n"
                                   "[proxy]\n"
                                   "Proxy_IP=10.0.0.2\n"
                                   "# port below\n"
                                   "Proxy_Port=5070\n"
                                   "Proxy_Transport=TCP\n"
                                   "\n"
                                   "[Mine]\n"
                                   "note=keep me\n");
}

// BeginUpdate nests: nothing is written until the outermost EndUpdate, so fileMode still reports
// -1, meaning no file, after the inner EndUpdate and a later write.
TEST_F(IniProfileStoreTest, UpdateStoresItsWritesTogether) {
    IniProfileStore store(path);
    store.BeginUpdate();
    store.BeginUpdate();
    EXPECT_TRUE(store.WriteInt("Proxy", "Use_Proxy", 1));
    EXPECT_TRUE(store.EndUpdate());
    EXPECT_TRUE(store.WriteString("Proxy", "Proxy_IP", "10.1.1.1"));
    EXPECT_EQ(fileMode(path), -1) << "written before the outer update ended";
    EXPECT_TRUE(store.EndUpdate());

    IniProfileStore later(path);
    EXPECT_EQ(later.ReadInt("Proxy", "Use_Proxy", 0), 1);
    EXPECT_EQ(later.ReadString("Proxy", "Proxy_IP", ""), "10.1.1.1");
}

TEST_F(IniProfileStoreTest, NamesTheFileCannotHoldAreRefused) {
    IniProfileStore store(path);
    // Refused: an empty section, a section with ']', a line break or a leading blank, an empty
    // key, and keys with '=', a leading ';', '#' or '[', a line break or a trailing blank.
    const std::pair<std::string, std::string> bad[] = {
        {"", "k"},   {"s]", "k"}, {"s\n", "k"}, {" s", "k"},  {"s", ""},   {"s", "a=b"},
        {"s", ";k"}, {"s", "#k"}, {"s", "[k"},  {"s", "k\n"}, {"s", "k "},
    };
    for (const auto& [section, key] : bad)
        EXPECT_FALSE(store.WriteString(section, key, "v")) << section << key;
    EXPECT_EQ(fileMode(path), -1);
}

TEST_F(IniProfileStoreTest, UnreadableFileIsNeverReplaced) {
    // A folder at the file's path makes reading fail; the store then refuses every write,
    // EndUpdate included, so the folder is left in place.
    std::filesystem::create_directories(path); // something at the path that cannot be read as a file
    IniProfileStore store(path);
    EXPECT_FALSE(store.Readable());
    EXPECT_EQ(store.ReadInt("Proxy", "Proxy_Port", 5060), 5060);
    EXPECT_FALSE(store.WriteInt("Proxy", "Proxy_Port", 5070));
    store.BeginUpdate();
    store.WriteInt("Proxy", "Proxy_Port", 5070);
    EXPECT_FALSE(store.EndUpdate());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(IniProfileStoreTest, WriteFailsWhereNoFolderCanBeMade) {
    // A plain file where the parent folder should be: the write fails and the value is not kept in
    // memory either, so the read gives the default.
    writeWholeFile(folder / "plain", "a file, not a folder");
    IniProfileStore store(folder / "plain/dorvex.ini");
    EXPECT_FALSE(store.WriteString("Proxy", "Proxy_IP", "10.0.0.1"));
    EXPECT_EQ(store.ReadString("Proxy", "Proxy_IP", "d"), "d");
}

// Sets or clears an environment variable for one test.
class ScopedEnv {
  public:
    // Saves the current value first so the destructor can restore it, or unset the variable if it
    // was not set; name_ keeps only the pointer, so the name must outlive the object, as string
    // literals do.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// XDG_CONFIG_HOME is used only when it is an absolute path, otherwise HOME/.config; the argument
// to DefaultPath replaces the default folder name.
TEST(IniProfileStorePath, FollowsXdgConfigHomeElseHome) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(IniProfileStore::DefaultPath(), "/xdg/config/KIV, VELT/dorvex.ini");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        EXPECT_EQ(IniProfileStore::DefaultPath(), "/home/someone/.config/KIV, VELT/dorvex.ini");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "relative/config"); // not absolute: ignored
        EXPECT_EQ(IniProfileStore::DefaultPath("Other Co"), "/home/someone/.config/Other Co/dorvex.ini");
    }
}

} // namespace
