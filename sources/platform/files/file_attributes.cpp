/*
 * Maps host stat results onto device file attributes and serves the three attribute calls. Each
 * call resolves the device path, stats the host file and translates what it finds, with
 * GetFileAttributesW and GetFileAttributesExW both reading through AttributesOf.
 * SetFileAttributesW changes only write permission bits. A failed stat sets the last error through
 * FailWithErrno with the host path, so a missing folder and a missing file get different codes.
 */
#include "file_attributes.h"

#include "file_errors.h"
#include "file_time.h"

#include <win/files.h>
#include <win/kernel.h>

#include <sys/stat.h>

#include <cerrno>

namespace qor::files {

// Only two base values are possible. Read-only depends on the owner's write bit alone, so group
// and other bits never show.
DWORD AttributesOf(const struct stat& st) {
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

}  // namespace qor::files

extern "C" DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  auto host = qor::files::ResolveDevicePath(lpFileName);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) {
    qor::files::FailWithErrno(*host);
    return INVALID_FILE_ATTRIBUTES;
  }
  return qor::files::AttributesOf(st);
}

extern "C" BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  auto host = qor::files::ResolveDevicePath(lpFileName);
  if (!host) return FALSE;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) return qor::files::FailWithErrno(*host);
  if (S_ISDIR(st.st_mode)) return TRUE;  // a folder's marks are not kept
  // Keeps the permission, setuid, setgid and sticky bits but drops the file type bits, which chmod
  // does not take.
  mode_t mode = st.st_mode & 07777;
  // Read-only clears write for owner, group and others, while clearing it restores only the
  // owner's. For example, 0664 becomes 0444, then 0644.
  mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  return ::chmod(host->c_str(), mode) == 0 ? TRUE : qor::files::FailWithErrno(*host);
}

extern "C" BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) return qor::files::Fail(ERROR_INVALID_PARAMETER);
  auto host = qor::files::ResolveDevicePath(lpFileName);
  if (!host) return FALSE;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) return qor::files::FailWithErrno(*host);
  auto* info = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
  info->dwFileAttributes = qor::files::AttributesOf(st);
  // Plain stat has no birth time, so the creation time repeats the last write time.
  info->ftCreationTime = qor::files::ToFileTime(st.st_mtim);
  info->ftLastAccessTime = qor::files::ToFileTime(st.st_atim);
  info->ftLastWriteTime = qor::files::ToFileTime(st.st_mtim);
  // A folder always reports size 0. For example, a 5 GiB file (0x140000000) splits into high 1 and
  // low 0x40000000.
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}
