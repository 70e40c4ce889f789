#include "file_object.h"

#include "file_errors.h"

#include <win/files.h>
#include <win/kernel.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

namespace qor::files {
namespace {

struct OpenEntry {
  DWORD access;
  DWORD share;
};

struct ShareState {
  std::recursive_mutex mutex;
  std::map<FileId, std::vector<OpenEntry>> opens;
};

ShareState& State() {
  static ShareState* state = new ShareState;  // outlives handles closed during process exit
  return *state;
}

bool Reads(DWORD access) { return access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE); }
bool Writes(DWORD access) { return access & (GENERIC_WRITE | GENERIC_ALL); }

}  // namespace

FileId IdOf(const struct ::stat& st) { return FileId{st.st_dev, st.st_ino}; }

namespace share {

std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock<std::recursive_mutex>(State().mutex); }

bool Allows(const FileId& id, DWORD access, DWORD shareMode) {
  auto lock = Lock();
  auto it = State().opens.find(id);
  if (it == State().opens.end()) return true;
  for (const OpenEntry& e : it->second) {
    if (!Reads(e.access) && !Writes(e.access)) continue;  // opens that only ask take no part
    if (Reads(access) && !(e.share & FILE_SHARE_READ)) return false;
    if (Writes(access) && !(e.share & FILE_SHARE_WRITE)) return false;
    if (Reads(e.access) && !(shareMode & FILE_SHARE_READ)) return false;
    if (Writes(e.access) && !(shareMode & FILE_SHARE_WRITE)) return false;
  }
  return true;
}

bool AllowsDelete(const FileId& id) {
  auto lock = Lock();
  auto it = State().opens.find(id);
  if (it == State().opens.end()) return true;
  for (const OpenEntry& e : it->second)
    if ((Reads(e.access) || Writes(e.access)) && !(e.share & FILE_SHARE_DELETE)) return false;
  return true;
}

void Add(const FileId& id, DWORD access, DWORD shareMode) {
  auto lock = Lock();
  State().opens[id].push_back(OpenEntry{access, shareMode});
}

void Remove(const FileId& id, DWORD access, DWORD shareMode) {
  auto lock = Lock();
  auto it = State().opens.find(id);
  if (it == State().opens.end()) return;
  auto& list = it->second;
  for (auto e = list.begin(); e != list.end(); ++e) {
    if (e->access == access && e->share == shareMode) {
      list.erase(e);
      break;
    }
  }
  if (list.empty()) State().opens.erase(it);
}

}  // namespace share

FileObject::FileObject(int fd, FileId id, DWORD access, DWORD share, std::filesystem::path host, bool deleteOnClose)
    : fd_(fd), id_(id), access_(access), share_(share), host_(std::move(host)), deleteOnClose_(deleteOnClose) {}

FileObject::~FileObject() {
  auto lock = share::Lock();
  if (deleteOnClose_) {
    struct stat st;
    // Only when the name still names this file: it may have been moved or replaced meanwhile.
    if (::stat(host_.c_str(), &st) == 0 && IdOf(st) == id_) ::unlink(host_.c_str());
  }
  share::Remove(id_, access_, share_);
  ::close(fd_);
}

bool FileObject::CanRead() const { return Reads(access_); }
bool FileObject::CanWrite() const { return Writes(access_); }

std::shared_ptr<FileObject> OpenHostFileForReading(const std::filesystem::path& host) {
  auto lock = share::Lock();
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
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
  FileId id = IdOf(st);
  if (!share::Allows(id, GENERIC_READ, FILE_SHARE_READ)) {
    ::close(fd);
    Fail(ERROR_SHARING_VIOLATION);
    return nullptr;
  }
  share::Add(id, GENERIC_READ, FILE_SHARE_READ);
  return std::make_shared<FileObject>(fd, id, GENERIC_READ, FILE_SHARE_READ, host, false);
}

}  // namespace qor::files
