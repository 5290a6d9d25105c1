/*
 * Keeps the settings file as its list of text lines, read once by the constructor. Reads scan
 * those lines for a key in a section. Writes edit or insert one line and then rewrite the whole
 * file through privateFileWrite. Values pass through iniValueEncode and iniValueDecode, so only
 * the line layout is handled here. A mutex guards the lines. BeginUpdate and EndUpdate nest: while
 * any update is open, writes change only the lines, and one Flush happens at the outermost
 * EndUpdate.
 */
#include "app/platform/ini_profile_store.h"

#include "adt/c_str.h"
#include "app/platform/ini_value.h"
#include "app/platform/private_file.h"

#include <charconv>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace {

// The sizes are compared first because the case-blind comparison is bounded by b.size()
// characters, so a longer a would otherwise match on its prefix.
bool sameName(std::string_view a, const std::string& b) {
    return a.size() == b.size() && cStrNICmp(a.data(), b.c_str(), static_cast<int>(b.size())) == 0;
}

// One line of the file: a section header, a key line, or anything else (blank, comment, junk).
struct Line {
    enum Kind { OTHER, SECTION, KEY } kind = OTHER;
    std::string_view name; // the section or the key
    std::string_view raw;  // the text after "=" of a key line
};

// The returned views point into text, which must outlive the Line. A '[' without ']' counts as
// OTHER. The key name is trimmed, but raw keeps everything after the first '=', so '  Port = 5060'
// gives name 'Port' and raw ' 5060', which iniValueDecode trims later.
Line parseLine(std::string_view text) {
    Line line;
    text = iniTrim(text);
    if (text.empty() || text.front() == ';' || text.front() == '#') return line;
    if (text.front() == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) return line;
        line.kind = Line::SECTION;
        line.name = iniTrim(text.substr(1, close - 1));
        return line;
    }
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return line;
    line.kind = Line::KEY;
    line.name = iniTrim(text.substr(0, equals));
    line.raw = text.substr(equals + 1);
    return line;
}

bool hasControl(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// Names that the file can hold and give back unchanged.
bool validSection(const std::string& s) {
    // A ']' would end the header early, and blanks at either end would be trimmed away on reading,
    // so such names are refused.
    return !s.empty() && !hasControl(s) && s.find(']') == std::string::npos && iniTrim(s).size() == s.size();
}

bool validKey(const std::string& k) {
    // An '=' would split the key, and a leading ';', '#' or '[' would make the line read back as a
    // comment or a header.
    return !k.empty() && !hasControl(k) && k.find('=') == std::string::npos &&
           iniTrim(k).size() == k.size() && k.front() != ';' && k.front() != '#' && k.front() != '[';
}

std::string homeFolder() {
    // HOME is used only when it is absolute; otherwise the password entry for the real user id
    // supplies the folder.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; 16384 bytes is used then.
    std::string buffer(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

} // namespace

// A missing file leaves the store empty and writable. A file that exists but cannot be read clears
// readable_, and Put then refuses every write.
IniProfileStore::IniProfileStore(std::string path) : path_(std::move(path)) {
    std::string content;
    switch (privateFileRead(path_, content, false)) {
    case PrivateFileRead::PRIVATE_FILE_OK:
        break;
    case PrivateFileRead::PRIVATE_FILE_MISSING:
        return;
    case PrivateFileRead::PRIVATE_FILE_FAILED:
        readable_ = false;
        return;
    }
    // A leading UTF-8 byte order mark is dropped so that the first header parses.
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) content.erase(0, 3);
    size_t start = 0;
    // Splits on '\n' and strips a trailing '\r', so CRLF files read the same. A last line without
    // a newline is kept, and a final newline adds no empty line.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
}

std::string IniProfileStore::DefaultPath(const std::string& company) {
    std::string base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        std::string home = homeFolder();
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/" + company + "/dorvex.ini";
}

bool IniProfileStore::Find(const std::string& section, const std::string& key, std::string& raw) const {
    // Only the first match counts. Keys before any header are never found, and a section that
    // appears twice is searched in both blocks, because every header resets inSection.
    bool inSection = false;
    for (const std::string& text : lines_) {
        Line line = parseLine(text);
        if (line.kind == Line::SECTION) {
            inSection = sameName(line.name, section);
        } else if (line.kind == Line::KEY && inSection && sameName(line.name, key)) {
            raw = std::string(line.raw);
            return true;
        }
    }
    return false;
}

// Replaces the first line of the key in the section, or adds one at the end of the section's first
// block (after its last key line), or adds the section at the end of the file.
bool IniProfileStore::Put(const std::string& section, const std::string& key, const std::string& raw) {
    // Nothing is written while the file on disk is unreadable, nor for a name that would not read
    // back as written.
    if (!readable_ || !validSection(section) || !validKey(key)) return false;
    std::string text = key + "=" + raw;
    bool inSection = false;
    bool inFirstBlock = false;
    size_t insertAt = std::string::npos;
    for (size_t i = 0; i < lines_.size(); ++i) {
        Line line = parseLine(lines_[i]);
        if (line.kind == Line::SECTION) {
            inSection = sameName(line.name, section);
            // insertAt is first set only at the section's first header. A later repeat of the
            // section can still have its keys replaced, but never moves insertAt.
            inFirstBlock = inSection && insertAt == std::string::npos;
            if (inFirstBlock) insertAt = i + 1;
        } else if (line.kind == Line::KEY && inSection) {
            if (sameName(line.name, key)) {
                lines_[i] = std::move(text);
                return true;
            }
            // For example, with [SIP] at index 2, keys at 3 and 4 and a blank line at 5, insertAt
            // ends at 5, so the new key lands right after the last key and before the blank.
            if (inFirstBlock) insertAt = i + 1;
        }
    }
    if (insertAt != std::string::npos) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(text));
        return true;
    }
    // A blank line separates the new section from earlier text, unless the file is empty or
    // already ends blank.
    if (!lines_.empty() && !iniTrim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    lines_.push_back(std::move(text));
    return true;
}

// Every line is written with '\n' alone, so CR line ends read earlier are not written back; the
// existing file is replaced atomically.
bool IniProfileStore::Flush() {
    std::string content;
    for (const std::string& line : lines_)
        content += line + "\n";
    return privateFileWrite(path_, content, true) == 0;
}

// Returns def when the value is missing, empty, non-numeric or outside int range, and when text
// follows the digits, as in '12abc'. A leading '-' is accepted, a '+' is not.
int IniProfileStore::ReadInt(const std::string& section, const std::string& key, int def) {
    std::string value = ReadString(section, key, {});
    std::string_view text = iniTrim(value);
    int result = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return def;
    return result;
}

std::string IniProfileStore::ReadString(const std::string& section, const std::string& key,
                                        const std::string& def) {
    // Find takes no lock of its own, so the guard here keeps lines_ from changing during the scan.
    std::lock_guard<std::mutex> hold(lock_);
    std::string raw;
    return Find(section, key, raw) ? iniValueDecode(raw) : def;
}

bool IniProfileStore::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniProfileStore::WriteString(const std::string& section, const std::string& key,
                                  const std::string& value) {
    std::lock_guard<std::mutex> hold(lock_);
    bool ok = Put(section, key, iniValueEncode(value));
    // Inside an update, only lines_ changes. A failed Put clears updateOk_ so that EndUpdate
    // reports it, and dirty_ notes that a Flush is owed.
    if (updateDepth_ > 0) {
        dirty_ = dirty_ || ok;
        updateOk_ = updateOk_ && ok;
        return ok;
    }
    return ok && Flush();
}

void IniProfileStore::BeginUpdate() {
    std::lock_guard<std::mutex> hold(lock_);
    // Only the outermost BeginUpdate resets the flags; nested calls just deepen the count.
    if (updateDepth_++ == 0) {
        dirty_ = false;
        updateOk_ = true;
    }
}

bool IniProfileStore::EndUpdate() {
    std::lock_guard<std::mutex> hold(lock_);
    // An unmatched EndUpdate, or an inner one, does nothing and returns true.
    if (updateDepth_ == 0 || --updateDepth_ > 0) return true;
    bool ok = updateOk_;
    // Flush runs even when a Put inside the update failed, so the successful changes still reach
    // the file; the result is false if either failed.
    if (dirty_) ok = Flush() && ok;
    dirty_ = false;
    return ok;
}
