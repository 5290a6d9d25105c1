/*
 * Reads and writes whole files that only their owner may read. A write goes to a temporary file in
 * the target's folder, which is synced and then renamed or hard-linked into place, so a reader
 * sees either the old file or the complete new one. Missing folders are made on the way with mode
 * 0700. Fd closes its descriptor on every return path unless release hands it back.
 */
#include "app/platform/private_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// Loops because write may store fewer bytes than asked. EINTR retries, and a write of zero bytes
// counts as failure so that the loop cannot spin.
bool writeAll(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes folder and its missing parents, each new one with mode 0700.
bool makeFolders(const std::string& folder) {
    struct stat st {};
    // An existing path is accepted only if it is a folder; a stat error other than ENOENT stops.
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno != ENOENT) return false;
    std::string parent = privateFileFolder(folder);
    // The recursion ends at '/' or '.', where privateFileFolder returns its input or '.'. EEXIST
    // covers a folder made by another process after the stat.
    if (parent != folder && parent != "." && !makeFolders(parent)) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

void syncFolder(const std::string& folder) {
    // Syncing the folder makes the new entry from rename or link durable; failures here are
    // ignored.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

} // namespace

std::string privateFileFolder(const std::string& path) {
    // Trailing slashes are ignored, and so are the slashes before the last name. '/a/b//c/' gives
    // '/a/b', '/a' gives '/', and both 'a' and '' give '.'.
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return path.empty() ? "." : "/";
    size_t slash = path.rfind('/', end);
    if (slash == std::string::npos) return ".";
    size_t last = path.find_last_not_of('/', slash);
    return last == std::string::npos ? "/" : path.substr(0, last + 1);
}

PrivateFileRead privateFileRead(const std::string& path, std::string& content, bool ownedOnly) {
    content.clear();
    // With ownedOnly, O_NOFOLLOW makes open fail on a symbolic link with an error other than
    // ENOENT, so the link counts as FAILED.
    int flags = O_RDONLY | O_CLOEXEC | (ownedOnly ? O_NOFOLLOW : 0);
    Fd fd(::open(path.c_str(), flags));
    if (fd.get() < 0)
        return errno == ENOENT ? PrivateFileRead::PRIVATE_FILE_MISSING : PrivateFileRead::PRIVATE_FILE_FAILED;
    struct stat st {};
    // fstat checks the descriptor already opened, so the test applies to the very file that is
    // read.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return PrivateFileRead::PRIVATE_FILE_FAILED;
    if (ownedOnly && st.st_uid != ::geteuid()) return PrivateFileRead::PRIVATE_FILE_FAILED;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // A read error discards whatever was read before it.
            content.clear();
            return PrivateFileRead::PRIVATE_FILE_FAILED;
        }
        if (n == 0) break;
        content.append(buffer, static_cast<size_t>(n));
    }
    return PrivateFileRead::PRIVATE_FILE_OK;
}

int privateFileWrite(const std::string& path, const std::string& content, bool replace) {
    if (path.empty()) return -1;
    std::string folder = privateFileFolder(path);
    if (!makeFolders(folder)) return -1;

    // mkostemp replaces the six X characters; the temporary file sits in the same folder, so
    // rename stays on one file system.
    std::string temp = path + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC)); // mode 0600
    if (fd.get() < 0) return -1;
    bool ok = writeAll(fd.get(), content) && ::fsync(fd.get()) == 0;
    // close is checked too, since a write error may first show there; release keeps Fd from
    // closing the descriptor a second time.
    ok = ::close(fd.release()) == 0 && ok;

    int result = -1;
    // rename swaps over an existing path in one step, while link fails with EEXIST when path
    // exists, which gives result 1.
    if (ok && replace) {
        if (::rename(temp.c_str(), path.c_str()) == 0) result = 0;
    } else if (ok) {
        if (::link(temp.c_str(), path.c_str()) == 0)
            result = 0;
        else if (errno == EEXIST)
            result = 1;
    }
    // A successful rename has already removed the temporary name. In every other case it is
    // unlinked, and after a link, path keeps the data through its own name.
    if (result != 0 || !replace) ::unlink(temp.c_str());
    if (result == 0) syncFolder(folder);
    return result;
}
