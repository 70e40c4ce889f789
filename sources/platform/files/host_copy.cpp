/*
 * Copies regular files and folder trees between host paths by reading and writing their bytes.
 * CopyHostTree recurses, handing every entry that is not a folder to CopyHostFile. Both create
 * their target exclusively. On failure they remove what they made, and errno keeps the cause for
 * the caller.
 */
#include "host_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace qor::files {
namespace {

bool CopyBytes(int in, int out) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    // Short writes are continued from where they stopped, and a read or write cut off by a signal
    // (EINTR) is retried.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += w;
    }
  }
}

void RemoveQuietly(const std::filesystem::path& p) {
  int saved = errno;
  std::error_code ec;
  std::filesystem::remove_all(p, ec);
  errno = saved;
}

}  // namespace

bool CopyHostFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without waiting: only a regular file is copied (a FIFO or device is refused at once).
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (in < 0) return false;
  struct stat st {};
  // O_NONBLOCK is cleared once the file is known to be regular, so reads then behave normally. A
  // source that is not regular reports EINVAL.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(in, F_SETFL, 0) != 0) {
    int saved = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(in);
    errno = saved;
    return false;
  }
  // Written with owner write permission, the source's permissions applied at the end.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    int saved = errno;
    ::close(in);
    errno = saved;
    return false;
  }
  bool ok = CopyBytes(in, out);
  if (ok) {
    // Both the access and the modification time are copied.
    timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ::futimens(out, times) == 0 && ::fchmod(out, st.st_mode & 07777) == 0;
  }
  int saved = errno;
  // close can report a late write error, so a failed close counts as a failed copy.
  if (::close(out) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  ::close(in);
  if (!ok) {
    ::unlink(to.c_str());
    errno = saved;
  }
  return ok;
}

bool CopyHostTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return CopyHostFile(from, to);
  if (::mkdir(to.c_str(), 0755) != 0) return false;
  DIR* dir = ::opendir(from.c_str());
  if (!dir) {
    RemoveQuietly(to);
    return false;
  }
  bool ok = true;
  // errno is cleared before each readdir, so the end of the folder (null with errno 0) can be told
  // apart from a read error.
  errno = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!CopyHostTree(from / name, to / name)) {
      ok = false;
      break;
    }
    errno = 0;
  }
  if (ok && errno != 0) ok = false;
  int saved = errno;
  ::closedir(dir);
  // Permissions are applied only after the entries are copied, so a source folder without write
  // permission still receives its contents.
  if (ok) ::chmod(to.c_str(), st.st_mode & 07777);
  if (!ok) {
    RemoveQuietly(to);
    errno = saved;
  }
  return ok;
}

}  // namespace qor::files
