// The profile store kept in one INI file per user. The file is read when the store is opened; every
// write (or every update, see ProfileStore) rewrites it atomically with mode 0600. Lines the store did
// not write (comments, unknown keys) are kept. Section and key names compare without regard to case.
#pragma once

#include "app/platform/profile_store.h"

#include <mutex>
#include <string>
#include <vector>

class IniProfileStore final : public ProfileStore {
  public:
    // Opens the store in the file at path; the file and its folders are made by the first write.
    explicit IniProfileStore(std::string path);

    // $XDG_CONFIG_HOME (or ~/.config when that is unset or not absolute) + "/" + company +
    // "/dorvex.ini"; empty when no home folder is known.
    static std::string DefaultPath(const std::string& company = "KIV, VELT");

    const std::string& Path() const { return path_; }
    // False when a file exists at the path but could not be read: then every write is refused, so
    // that the unreadable file is not replaced.
    bool Readable() const { return readable_; }

    int ReadInt(const std::string& section, const std::string& key, int def) override;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) override;
    bool WriteInt(const std::string& section, const std::string& key, int value) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    void BeginUpdate() override;
    bool EndUpdate() override;

  private:
    bool Find(const std::string& section, const std::string& key, std::string& raw) const;
    bool Put(const std::string& section, const std::string& key, const std::string& raw);
    bool Flush();

    std::mutex lock_;
    const std::string path_;
    std::vector<std::string> lines_;
    bool readable_ = true;
    int updateDepth_ = 0;
    bool dirty_ = false;
    bool updateOk_ = true;
};
