// Files that only their owner may read: the settings file and the key that protects stored passwords.
#pragma once

#include <string>

enum class PrivateFileRead {
    PRIVATE_FILE_OK,      // content holds the whole file
    PRIVATE_FILE_MISSING, // no file at path
    PRIVATE_FILE_FAILED,  // there is something at path, but it could not be read (or is not ours)
};

// Reads the whole file at path. With ownedOnly, a file that is not a regular file owned by the
// current user counts as FAILED.
PrivateFileRead privateFileRead(const std::string& path, std::string& content, bool ownedOnly);

// Writes content to path atomically: a temporary file (mode 0600) in the same folder is written and
// synced, then renamed over path (replace), or linked to path only when nothing is there yet
// (!replace). Missing folders are made with mode 0700. Returns 0 when written, 1 when !replace and
// path already existed (left untouched), -1 on failure (path untouched, no temporary file left).
int privateFileWrite(const std::string& path, const std::string& content, bool replace);

// The folder part of path ("." when it has none).
std::string privateFileFolder(const std::string& path);
