// Deleting, moving and copying files, creating and removing folders.
#include "file_errors.h"
#include "file_object.h"
#include "host_copy.h"

#include <win/device_paths.h>
#include <win/files.h>
#include <win/kernel.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <algorithm>

using qor::files::Fail;
using qor::files::FailWithErrno;

namespace {

bool IsInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  std::error_code ec;
  auto a = std::filesystem::weakly_canonical(inner, ec);
  auto b = std::filesystem::weakly_canonical(outer, ec);
  auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return bi == b.end();
}

bool FolderExists(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
  static thread_local std::mt19937 random{std::random_device{}()};
  // The temporary sits in the target's own folder, so the later rename never crosses file systems.
  // Its suffix is eight hex digits from a generator seeded once per thread. CopyHostFile creates
  // it with O_EXCL, so a name that is already taken fails the copy and is never overwritten.
  char suffix[16];
  snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
  return target.parent_path() / (".qor-copy-" + std::string(suffix));
}

}  // namespace

extern "C" BOOL DeleteFileW(LPCWSTR lpFileName) {
  auto host = qor::files::ResolveDevicePath(lpFileName);
  if (!host) return FALSE;
  struct stat st;
  // lstat is used so that a symbolic link is deleted itself rather than the file it points to.
  if (::lstat(host->c_str(), &st) != 0) return FailWithErrno(*host);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // A file whose owner write bit is clear is refused, unless it is a symbolic link.
  if (!(st.st_mode & S_IWUSR) && !S_ISLNK(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // Only regular files carry sharing marks, so only they are checked for an open that lacks
  // FILE_SHARE_DELETE.
  if (S_ISREG(st.st_mode) && qor::files::share::RefusesDelete(*host)) return Fail(ERROR_SHARING_VIOLATION);
  return ::unlink(host->c_str()) == 0 ? TRUE : FailWithErrno(*host);
}

extern "C" BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  auto from = qor::files::ResolveDevicePath(lpExistingFileName);
  if (!from) return FALSE;
  auto to = qor::files::ResolveNewDevicePath(lpNewFileName);
  if (!to) return FALSE;
  struct stat st;
  if (::lstat(from->c_str(), &st) != 0) return FailWithErrno(*from);
  if (qor::files::IsDeviceRoot(*from)) return Fail(ERROR_ACCESS_DENIED);

  // The target as the device finds it: any spelling of an existing name is that name.
  std::filesystem::path existing = qor::device::HostPath(lpNewFileName);
  struct stat target;
  // When the target name exists and is a different file, the move is refused. When it is the same
  // file under the same host path, the move is a no-op. When it is the same file under another
  // spelling, only the case changes and the rename goes on.
  if (::lstat(existing.c_str(), &target) == 0) {
    bool sameFile = target.st_dev == st.st_dev && target.st_ino == st.st_ino;
    if (!sameFile) return Fail(ERROR_ALREADY_EXISTS);
    if (existing == *to) return TRUE;  // moved onto itself
    // Only the case of the name changes.
  } else if (!FolderExists(to->parent_path())) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }
  // A folder cannot go into itself or below itself; for example, moving \a to \a\b is refused.
  if (S_ISDIR(st.st_mode) && IsInside(*to, *from)) return Fail(ERROR_ACCESS_DENIED);
  if (S_ISREG(st.st_mode) && qor::files::share::RefusesDelete(*from)) return Fail(ERROR_SHARING_VIOLATION);

  // If the target still exists here, it can only be this same file, since every other case
  // returned above, so a plain rename may replace the name. Otherwise RENAME_NOREPLACE makes a
  // name that appears between the checks and the rename fail with EEXIST instead of being
  // overwritten.
  bool caseOnly = ::lstat(existing.c_str(), &target) == 0;
  int rc = caseOnly ? ::rename(from->c_str(), to->c_str())
                    : ::renameat2(AT_FDCWD, from->c_str(), AT_FDCWD, to->c_str(), RENAME_NOREPLACE);
  if (rc == 0) return TRUE;
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // EXDEV means the two host paths lie on different file systems, which rename cannot bridge.
  if (errno != EXDEV) return FailWithErrno(*to);

  // Another file system: copy everything over, then remove the original. A failed copy leaves
  // the original untouched and no partial target.
  if (!qor::files::CopyHostTree(*from, *to)) return FailWithErrno(*to);
  std::error_code ec;
  // Errors while removing the original are ignored, so the move reports success even if some of
  // the original is left behind.
  std::filesystem::remove_all(*from, ec);
  return TRUE;
}

extern "C" BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  auto from = qor::files::ResolveDevicePath(lpExistingFileName);
  if (!from) return FALSE;
  auto to = qor::files::ResolveNewDevicePath(lpNewFileName);
  if (!to) return FALSE;
  struct stat st;
  // stat follows links, so a link is copied as the file it names.
  if (::stat(from->c_str(), &st) != 0) return FailWithErrno(*from);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // The existing opens of the source must allow a new open for reading.
  if (qor::files::share::WouldRefuse(*from, GENERIC_READ)) return Fail(ERROR_SHARING_VIOLATION);

  std::filesystem::path existing = qor::device::HostPath(lpNewFileName);
  std::filesystem::path finalPath = *to;
  struct stat target;
  bool replacing = ::stat(existing.c_str(), &target) == 0;
  if (replacing) {
    if (bFailIfExists) return Fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(target.st_mode) || !(target.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
    auto targetId = qor::files::IdOf(target);
    // Copying a file onto itself, even through another spelling of its name, is refused: the same
    // device and inode means the same file.
    if (targetId == qor::files::IdOf(st)) return Fail(ERROR_SHARING_VIOLATION);
    // The existing opens of the target must allow an open for writing.
    if (qor::files::share::WouldRefuse(existing, GENERIC_WRITE)) return Fail(ERROR_SHARING_VIOLATION);
    finalPath = existing;  // the existing name keeps its spelling
  } else if (!FolderExists(to->parent_path())) {
    return Fail(ERROR_PATH_NOT_FOUND);
  }

  // The copy is made beside the target and put in place whole, so a failed copy never leaves
  // a half-written target nor loses the file it was to replace.
  std::filesystem::path temporary = TemporaryNameBeside(finalPath);
  if (!qor::files::CopyHostFile(*from, temporary)) return FailWithErrno(finalPath);
  // When replacing, rename swaps the finished copy in at one step. Otherwise RENAME_NOREPLACE
  // keeps a target that appeared meanwhile and reports ERROR_FILE_EXISTS.
  int rc = replacing ? ::rename(temporary.c_str(), finalPath.c_str())
                     : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, finalPath.c_str(), RENAME_NOREPLACE);
  if (rc != 0) {
    // The error is taken from errno before unlink can change it.
    DWORD error = errno == EEXIST ? ERROR_FILE_EXISTS : qor::files::ErrorFromErrno(errno, finalPath);
    ::unlink(temporary.c_str());
    return Fail(error);
  }
  return TRUE;
}

extern "C" BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  auto host = qor::files::ResolveNewDevicePath(lpPathName);
  if (!host) {
    // The root and other existing names that cannot be created again say so.
    if (lpPathName && GetLastError() == ERROR_ACCESS_DENIED) SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  struct stat st;
  // The name is checked as the device finds it, so an existing name in any case counts as already
  // existing.
  if (::lstat(qor::device::HostPath(lpPathName).c_str(), &st) == 0) return Fail(ERROR_ALREADY_EXISTS);
  if (::mkdir(host->c_str(), 0755) != 0) return FailWithErrno(*host);
  return TRUE;
}

extern "C" BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  auto host = qor::files::ResolveDevicePath(lpPathName);
  if (!host) return FALSE;
  if (qor::files::IsDeviceRoot(*host)) return Fail(ERROR_ACCESS_DENIED);
  struct stat st;
  if (::lstat(host->c_str(), &st) != 0) return FailWithErrno(*host);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // POSIX lets rmdir report a non-empty folder as EEXIST or as ENOTEMPTY. Only EEXIST is mapped
  // here; ENOTEMPTY goes through ErrorFromErrno.
  if (::rmdir(host->c_str()) != 0) return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : qor::files::ErrorFromErrno(errno, *host));
  return TRUE;
}
