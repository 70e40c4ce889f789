/*
 * Helpers for files in a run folder. OpenRunFile opens only regular files and refuses a symbolic
 * link as the last part of the path; the read and replace helpers both go through it.
 * ReplaceRunFile writes a temporary named after the calling thread and renames it over the target.
 * PrivateRunFolder makes a folder, or accepts an existing one, only when it belongs to the
 * effective user, and takes group and other access away.
 */
#include "run_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qor::window {

int OpenRunFile(const std::filesystem::path& path, int flags) {
  // O_NONBLOCK keeps the open from stalling on a FIFO or device placed at the path; fstat then
  // rejects it as not a regular file.
  const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

bool ReadRunFile(const std::filesystem::path& path, size_t most, std::string* bytes) {
  bytes->clear();
  const int fd = OpenRunFile(path, O_RDONLY);
  if (fd < 0) return false;
  char buffer[4096];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
    // Reading more than `most` bytes is a failure: with most 10, an 11-byte file returns false.
    if (bytes->size() > most) {
      ok = false;
      break;
    }
  }
  close(fd);
  return ok;
}

bool ReplaceRunFile(const std::filesystem::path& path, const void* bytes, size_t size) {
  auto temp = path;
  temp += ".tmp" + std::to_string(gettid());
  unlink(temp.c_str());  // left by an earlier thread of this id, or put there by someone else
  const int fd = OpenRunFile(temp, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0) return false;
  // Only one write is made, so a short write counts as failure.
  bool ok = write(fd, bytes, size) == static_cast<ssize_t>(size);
  close(fd);
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool PrivateRunFolder(const std::filesystem::path& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // An existing folder with mode 0755 is set to 0700.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

bool IsFixedSizeMemory(int fd) {
  constexpr int kFixedSize = F_SEAL_SHRINK | F_SEAL_GROW;
  const int seals = fcntl(fd, F_GET_SEALS);
  struct stat st {};
  // Both seals must be present: a file sealed only against shrinking returns false.
  return seals >= 0 && (seals & kFixedSize) == kFixedSize && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace qor::window
