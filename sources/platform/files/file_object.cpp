#include "file_object.h"

#include "file_errors.h"

#include <win/files.h>
#include <win/kernel.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qor::files {
namespace {

bool Reads(DWORD access) { return access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE); }
bool Writes(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL); }

// One lock byte per mark, far beyond any real file length. An open holds a shared lock on each
// mark that applies to it; another open's marks show up as conflicting locks.
constexpr off_t kMarkBase = 0x7FFFFFFF00000000LL;
enum Mark { kHasRead, kHasWrite, kDeniesRead, kDeniesWrite, kDeniesDelete, kMarkCount };

flock MarkRange(Mark mark, short type) {
  flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kMarkBase + mark;
  fl.l_len = 1;
  return fl;
}

// Whether an open other than fd's holds `mark`.
bool OthersHold(int fd, Mark mark) {
  flock fl = MarkRange(mark, F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

void ReleaseMarks(int fd) {
  flock fl{};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kMarkBase;
  fl.l_len = kMarkCount;
  ::fcntl(fd, F_OFD_SETLK, &fl);
}

bool Clashes(int fd, DWORD access, DWORD shareMode) {
  if (Reads(access) && OthersHold(fd, kDeniesRead)) return true;
  if (Writes(access) && OthersHold(fd, kDeniesWrite)) return true;
  if (!(shareMode & FILE_SHARE_READ) && OthersHold(fd, kHasRead)) return true;
  if (!(shareMode & FILE_SHARE_WRITE) && OthersHold(fd, kHasWrite)) return true;
  return false;
}

}  // namespace

FileId IdOf(const struct ::stat& st) { return FileId{st.st_dev, st.st_ino}; }

namespace share {

bool Acquire(int fd, DWORD access, DWORD shareMode) {
  if (!Reads(access) && !Writes(access)) return true;
  // Marks are taken first and the clash test made afterwards: of two opens racing for the
  // same file, at worst both are refused, never both let in.
  bool marks[kMarkCount] = {Reads(access) != 0, Writes(access) != 0, !(shareMode & FILE_SHARE_READ),
                            !(shareMode & FILE_SHARE_WRITE), !(shareMode & FILE_SHARE_DELETE)};
  for (int m = 0; m < kMarkCount; ++m) {
    if (!marks[m]) continue;
    flock fl = MarkRange(static_cast<Mark>(m), F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
      // A host file system without such locks: only the rules of this open's own calls apply.
      if (errno == EINVAL || errno == ENOLCK || errno == EBADF) {
        ReleaseMarks(fd);
        return true;
      }
      ReleaseMarks(fd);
      return false;
    }
  }
  if (Clashes(fd, access, shareMode)) {
    ReleaseMarks(fd);
    return false;
  }
  return true;
}

bool WouldRefuse(const std::filesystem::path& host, DWORD access) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Asked with full sharing: only what the existing opens deny matters here.
  bool refused = Clashes(fd, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ::close(fd);
  return refused;
}

bool RefusesDelete(const std::filesystem::path& host) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool refused = OthersHold(fd, kDeniesDelete);
  ::close(fd);
  return refused;
}

}  // namespace share

FileObject::FileObject(int fd, FileId id, DWORD access, DWORD share, std::filesystem::path host, bool deleteOnClose)
    : fd_(fd), id_(id), access_(access), share_(share), host_(std::move(host)), deleteOnClose_(deleteOnClose) {}

FileObject::~FileObject() {
  if (deleteOnClose_) {
    struct stat st;
    // Only when the name still names this file: it may have been moved or replaced meanwhile.
    if (::stat(host_.c_str(), &st) == 0 && IdOf(st) == id_) ::unlink(host_.c_str());
  }
  ::close(fd_);  // drops this open's sharing marks
}

bool FileObject::CanRead() const { return Reads(access_); }
bool FileObject::CanWrite() const { return Writes(access_); }

std::shared_ptr<FileObject> OpenHostFileForReading(const std::filesystem::path& host) {
  // Without waiting: anything but a regular file is refused below.
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    FailWithErrno(host);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!share::Acquire(fd, GENERIC_READ, FILE_SHARE_READ)) {
    ::close(fd);
    Fail(ERROR_SHARING_VIOLATION);
    return nullptr;
  }
  return std::make_shared<FileObject>(fd, IdOf(st), GENERIC_READ, FILE_SHARE_READ, host, false);
}

}  // namespace qor::files
