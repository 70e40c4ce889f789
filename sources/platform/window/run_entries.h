// Files of the device's run folder, which every process of the device (and any careless or
// hostile process of the same user) can reach. An entry is opened without following a link and
// without waiting, and taken only when it is a regular file: a FIFO, a device or a socket put
// where a record belongs wedges nobody. Whatever the folder holds belongs to the device's user
// alone: folders 0700, files 0600.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::window {

// Opens a run-folder entry (`flags` O_RDONLY, O_RDWR or O_WRONLY, with O_CREAT / O_EXCL / O_TRUNC
// / O_APPEND as wanted; new files are 0600). -1 when it is missing, is not a regular file, or is
// a link.
int OpenRunFile(const std::filesystem::path& path, int flags);
// Reads a whole run-folder entry of at most `most` bytes; false when it cannot be opened, is
// longer, or the read fails.
bool ReadRunFile(const std::filesystem::path& path, size_t most, std::string* bytes);
// Writes an entry whole under its final name (written beside it, then renamed, so a reader sees
// the old or the new bytes); false when it could not.
bool ReplaceRunFile(const std::filesystem::path& path, const void* bytes, size_t size);
// Makes a folder of the run folder the device user's alone; false when it exists as something
// else (a link, a file, another user's).
bool PrivateRunFolder(const std::filesystem::path& folder);

// A memory file whose size is fixed for good (sealed against shrinking and growing): mapping it
// can never fault on a missing page, whatever other processes do.
bool IsFixedSizeMemory(int fd);

}  // namespace qor::window
