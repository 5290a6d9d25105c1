// The per-user profile store: integers and strings addressed by section and key. A value written is
// read back unchanged in a later run; a missing value yields the caller's default.
#pragma once

#include <string>

class ProfileStore {
  public:
    virtual ~ProfileStore() = default;

    // The stored integer, or def when the value is missing or is not a whole 32-bit number.
    virtual int ReadInt(const std::string& section, const std::string& key, int def) = 0;
    // The stored text, or def when the value is missing (an empty stored text is returned as is).
    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& def) = 0;
    // Write one value at once. False when it could not be stored (the caller may ignore that).
    virtual bool WriteInt(const std::string& section, const std::string& key, int value) = 0;
    virtual bool WriteString(const std::string& section, const std::string& key,
                             const std::string& value) = 0;

    // Between BeginUpdate and EndUpdate writes may be held back and stored together by EndUpdate,
    // which reports whether everything written since BeginUpdate was stored. Pairs may nest.
    virtual void BeginUpdate() {}
    virtual bool EndUpdate() { return true; }
};
