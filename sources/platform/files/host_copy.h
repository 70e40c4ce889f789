// Copies between host paths, for CopyFile and for moves that cross file systems.
#pragma once

#include <filesystem>

namespace qor::files {

// Copies a regular file's bytes, permissions and last write time to `to`, which must not exist.
// On failure nothing is left at `to` and errno tells why.
bool CopyHostFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a file or a whole folder tree to `to`, which must not exist. On failure the partial
// copy is removed and errno tells why.
bool CopyHostTree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qor::files
