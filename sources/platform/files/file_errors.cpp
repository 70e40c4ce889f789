/*
 * Translates errno values into Windows error codes and checks device path arguments before they
 * become host paths. ResolveDevicePath rejects null, empty and overlong arguments and then hands
 * the rest to qor::device::HostPath. ResolveNewDevicePath runs that first, then checks the last
 * component and rebuilds the host path around it. Fail and FailWithErrno both set the last error
 * and return FALSE, so callers can return their result directly.
 */
#include "file_errors.h"

#include <win/device.h>
#include <win/device_paths.h>
#include <win/kernel.h>

#include <cerrno>
#include <sys/stat.h>

namespace qor::files {
namespace {

// Separators are not listed because LastComponent has already split them off.
bool IsInvalidNameChar(char16_t c) {
  return c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// Trailing separators are dropped first, so "\\A\\b\\" gives "b". A path made only of separators
// gives an empty name, which ResolveNewDevicePath rejects.
std::u16string_view LastComponent(std::u16string_view path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

DWORD ErrorFromErrno(int err, const std::filesystem::path& path) {
  switch (err) {
    case ENOENT: {
      if (path.empty()) return ERROR_FILE_NOT_FOUND;
      struct stat st;
      // Only the parent of `path` is checked. For example, if /x/y/z is missing but /x/y is a
      // folder, the result is ERROR_FILE_NOT_FOUND. If /x/y is missing, the result is
      // ERROR_PATH_NOT_FOUND.
      bool folderThere = ::stat(path.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      return folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_BUSY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EIO: return ERROR_CANTWRITE;
    default: return ERROR_ACCESS_DENIED;  // EACCES, EPERM, EISDIR and the rest
  }
}

BOOL FailWithErrno(const std::filesystem::path& path) { return Fail(ErrorFromErrno(errno, path)); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

std::optional<std::filesystem::path> ResolveDevicePath(const char16_t* devicePath) {
  if (!devicePath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::u16string_view path(devicePath);
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  // A size equal to MAX_PATH is refused too, so at most MAX_PATH - 1 characters pass.
  if (path.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return std::nullopt;
  }
  return qor::device::HostPath(path);
}

std::optional<std::filesystem::path> ResolveNewDevicePath(const char16_t* devicePath) {
  auto host = ResolveDevicePath(devicePath);
  if (!host) return std::nullopt;
  // The name is taken from the argument as given, not from the resolved host path.
  std::u16string_view name = LastComponent(devicePath);
  if (name.empty() || name == u"." || name == u"..") {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  for (char16_t c : name) {
    if (IsInvalidNameChar(c)) {
      SetLastError(ERROR_INVALID_NAME);
      return std::nullopt;
    }
  }
  // This catches any spelling that resolves to the root itself, since a bare "\\" already fails
  // the empty-name check above.
  if (IsDeviceRoot(*host)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return std::nullopt;
  }
  // The last component HostPath produced is replaced by the given name in UTF-8.
  return host->parent_path() / qor::device::ToUtf8(name);
}

bool IsDeviceRoot(const std::filesystem::path& host) {
  std::error_code ec;
  // With the error_code overload, a missing path or a failed comparison gives false instead of
  // throwing.
  return std::filesystem::equivalent(host, qor::device::Root(), ec);
}

}  // namespace qor::files
