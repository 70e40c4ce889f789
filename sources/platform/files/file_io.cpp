// Opening files and the calls on an open file handle.
#include "file_errors.h"
#include "file_object.h"
#include "file_time.h"

#include <win/files.h>
#include <win/kernel.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using qor::files::Fail;
using qor::files::FailWithErrno;
using qor::files::FileObject;

namespace {

// Sets ERROR_INVALID_HANDLE when the lookup gives nothing. Callers then return their own failure
// value.
std::shared_ptr<FileObject> LookupFile(HANDLE h) {
  auto file = qor::kernel::LookupHandleAs<FileObject>(h);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

HANDLE FailHandle(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Loops over short writes and EINTR. `written` holds the bytes already out even when this returns
// false, so WriteFile can report a partial count.
bool WriteAll(int fd, const BYTE* data, DWORD count, DWORD& written) {
  written = 0;
  while (written < count) {
    ssize_t n = ::write(fd, data + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<DWORD>(n);
  }
  return true;
}

}  // namespace

extern "C" HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                              LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                              HANDLE) {
  // The five dispositions run from CREATE_NEW (1) to TRUNCATE_EXISTING (5), so one range test
  // refuses every other value.
  if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING)
    return FailHandle(ERROR_INVALID_PARAMETER);
  if (dwCreationDisposition == TRUNCATE_EXISTING && !(dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL)))
    return FailHandle(ERROR_INVALID_PARAMETER);
  auto host = qor::files::ResolveDevicePath(lpFileName);
  if (!host) return INVALID_HANDLE_VALUE;

  bool writes = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
  // CREATE_ALWAYS counts as truncating as well. The file is then opened read-write, and the
  // sharing check asks for write access even if only read access was requested.
  bool truncates = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;

  struct stat st;
  bool exists = ::stat(host->c_str(), &st) == 0;
  if (exists) {
    // Only regular files are files here: a FIFO, a device or a socket is refused at once.
    if (!S_ISREG(st.st_mode)) return FailHandle(ERROR_ACCESS_DENIED);
    if (dwCreationDisposition == CREATE_NEW) return FailHandle(ERROR_FILE_EXISTS);
    // A file without the owner's write bit is refused before any open when this handle would write
    // or truncate.
    if ((writes || truncates) && !(st.st_mode & S_IWUSR)) return FailHandle(ERROR_ACCESS_DENIED);
  } else {
    // The error is computed as for ENOENT, so a missing folder gives ERROR_PATH_NOT_FOUND.
    if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING) {
      SetLastError(qor::files::ErrorFromErrno(ENOENT, *host));
      return INVALID_HANDLE_VALUE;
    }
    // A new file gets a name that the device accepts.
    host = qor::files::ResolveNewDevicePath(lpFileName);
    if (!host) return INVALID_HANDLE_VALUE;
  }

  // Opened for reading as well whenever it may be, since the sharing marks need that; what
  // this handle may do is checked against dwDesiredAccess, not the host mode.
  // Opened without waiting: a FIFO or device put there since the look above is refused below,
  // never waited on for a peer that may not come.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (writes || truncates ? O_RDWR : O_RDONLY);
  // With O_EXCL, a file made by someone else between the stat and this open makes the open fail,
  // instead of opening their file.
  if (!exists) flags |= O_CREAT | O_EXCL;
  // The mode matters only when the file is created, and the process umask still applies to it.
  mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
  int fd = ::open(host->c_str(), flags, mode);
  // When read-write is refused, the open is retried write-only, for a file that may be written but
  // not read. All other flags are kept.
  if (fd < 0 && errno == EACCES && (flags & O_RDWR)) fd = ::open(host->c_str(), (flags & ~O_RDWR) | O_WRONLY, mode);
  if (fd < 0) {
    FailWithErrno(*host);
    return INVALID_HANDLE_VALUE;
  }
  struct stat opened;
  // Once the file is confirmed to be regular, F_SETFL 0 clears O_NONBLOCK, so later reads and
  // writes on it block normally.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return FailHandle(ERROR_ACCESS_DENIED);
  }
  // Nothing is changed before the sharing rules allow this open.
  if (!qor::files::share::Acquire(fd, dwDesiredAccess | (truncates ? GENERIC_WRITE : 0), dwShareMode)) {
    ::close(fd);
    return FailHandle(ERROR_SHARING_VIOLATION);
  }
  // Truncation waits until sharing has been granted. A file created here is already empty, so it
  // is skipped.
  if (exists && truncates && ::ftruncate(fd, 0) != 0) {
    FailWithErrno(*host);
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  struct stat now;
  // The id handed to the FileObject is built from this stat, taken after any truncation.
  if (::fstat(fd, &now) != 0) {
    FailWithErrno(*host);
    ::close(fd);
    return INVALID_HANDLE_VALUE;
  }
  // The file object takes over the descriptor together with the requested access and share mode,
  // the host path and the delete-on-close mark.
  auto file = std::make_shared<FileObject>(fd, qor::files::IdOf(now), dwDesiredAccess, dwShareMode, *host,
                                           (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0);
  HANDLE handle = qor::kernel::InsertHandle(file);
  // As on the device, opening an existing file with CREATE_ALWAYS or OPEN_ALWAYS says so.
  bool said = exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
  // The last error is set on success too, so an earlier value never lingers.
  SetLastError(said ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

extern "C" BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                         LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  // Overlapped input is refused. A null buffer is accepted only with a zero count.
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) return Fail(ERROR_INVALID_PARAMETER);
  if (!file->CanRead()) return Fail(ERROR_ACCESS_DENIED);
  // The lock is held for the whole loop, so two calls on one handle never interleave their reads
  // or move the position between chunks.
  std::lock_guard<std::mutex> guard(file->lock());
  DWORD done = 0;
  auto* out = static_cast<BYTE*>(lpBuffer);
  // Reads until the count is met or end of file. For example, asking for 10 bytes with 4 left
  // gives 4, then 0, and returns TRUE with 4.
  while (done < nNumberOfBytesToRead) {
    ssize_t n = ::read(file->fd(), out + done, nNumberOfBytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The bytes read before the failure are still reported.
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
      return FailWithErrno();
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
  return TRUE;
}

extern "C" BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                          LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) return Fail(ERROR_INVALID_PARAMETER);
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  std::lock_guard<std::mutex> guard(file->lock());
  DWORD written = 0;
  // Under the same lock as reads. On failure, the bytes already written are still reported.
  bool ok = WriteAll(file->fd(), static_cast<const BYTE*>(lpBuffer), nNumberOfBytesToWrite, written);
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = written;
  return ok ? TRUE : FailWithErrno();
}

extern "C" DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                DWORD dwMoveMethod) {
  auto file = LookupFile(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With a high part, the 64-bit distance is high:low, so high -1 with low 0xFFFFFFF6 gives -10.
  // Without one, the signed low part alone is used, so -10 still moves back 10.
  int64_t distance = lpDistanceToMoveHigh
                         ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                                static_cast<uint32_t>(lDistanceToMove))
                         : static_cast<int64_t>(lDistanceToMove);
  std::lock_guard<std::mutex> guard(file->lock());
  int64_t base;
  switch (dwMoveMethod) {
    case FILE_BEGIN: base = 0; break;
    // A failing lseek returns -1, which the check below catches.
    case FILE_CURRENT: base = ::lseek(file->fd(), 0, SEEK_CUR); break;
    case FILE_END: {
      struct stat st;
      base = ::fstat(file->fd(), &st) == 0 ? st.st_size : -1;
      break;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    FailWithErrno();
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + distance;
  // The position is left unchanged when the target falls before the start.
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // 0xFFFFFFFF is excluded because it equals INVALID_SET_FILE_POINTER.
  if (!lpDistanceToMoveHigh && target > 0xFFFFFFFELL) {
    // Without a high part the result must fit in the low part.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // Seeking past the end is allowed, and the file only grows when it is next written.
  if (::lseek(file->fd(), target, SEEK_SET) < 0) {
    FailWithErrno();
    return INVALID_SET_FILE_POINTER;
  }
  // The high part is written back only when the caller supplied one.
  if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  DWORD low = static_cast<DWORD>(target);
  // A position whose low part looks like the failure value is told apart by the last error.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);
  return low;
}

extern "C" BOOL SetEndOfFile(HANDLE hFile) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  std::lock_guard<std::mutex> guard(file->lock());
  // Cuts the file at the current position, or extends it with zeros when the position lies past
  // the end.
  off_t pos = ::lseek(file->fd(), 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(file->fd(), pos) != 0) return FailWithErrno();
  return TRUE;
}

extern "C" DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = LookupFile(hFile);
  if (!file) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(file->fd(), &st) != 0) {
    FailWithErrno();
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  DWORD low = static_cast<DWORD>(size);
  // As in SetFilePointer, a low part equal to the failure value is told apart by the last error.
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return low;
}

extern "C" BOOL FlushFileBuffers(HANDLE hFile) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  // fdatasync writes the file's data and the metadata needed to read it back.
  return ::fdatasync(file->fd()) == 0 ? TRUE : FailWithErrno();
}

extern "C" BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                            LPFILETIME lpLastWriteTime) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  struct statx stx;
  // With an empty path and AT_EMPTY_PATH, statx describes the descriptor itself.
  if (::statx(file->fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) return FailWithErrno();
  auto toTs = [](const statx_timestamp& t) { return timespec{t.tv_sec, static_cast<long>(t.tv_nsec)}; };
  // Host file systems without a birth time give the last change instead.
  const statx_timestamp& created = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_mtime;
  if (lpCreationTime) *lpCreationTime = qor::files::ToFileTime(toTs(created));
  if (lpLastAccessTime) *lpLastAccessTime = qor::files::ToFileTime(toTs(stx.stx_atime));
  if (lpLastWriteTime) *lpLastWriteTime = qor::files::ToFileTime(toTs(stx.stx_mtime));
  return TRUE;
}

extern "C" BOOL SetFileTime(HANDLE hFile, const FILETIME*, const FILETIME* lpLastAccessTime,
                            const FILETIME* lpLastWriteTime) {
  auto file = LookupFile(hFile);
  if (!file) return FALSE;
  if (!file->CanWrite()) return Fail(ERROR_ACCESS_DENIED);
  // The host keeps no settable creation time; it is left as it is.
  timespec times[2];
  // UTIME_OMIT leaves a time unchanged when its pointer is null.
  times[0] = lpLastAccessTime ? qor::files::ToTimespec(*lpLastAccessTime) : timespec{0, UTIME_OMIT};
  times[1] = lpLastWriteTime ? qor::files::ToTimespec(*lpLastWriteTime) : timespec{0, UTIME_OMIT};
  return ::futimens(file->fd(), times) == 0 ? TRUE : FailWithErrno();
}
