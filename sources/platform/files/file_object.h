// An open device file: the kernel object behind a file handle, and the device's sharing rules.
//
// Every open with read or write access takes part in the sharing rules for as long as it is
// open: a later open of the same file (whatever path reached it, in any process of the device)
// is refused when it asks for access that an earlier open does not share, or shares less than
// an earlier open uses. Deleting, moving or replacing a file needs FILE_SHARE_DELETE from every
// open of it. The marks live as open-file-description locks on the file itself, so the host
// kernel drops them when a handle closes or its process dies.
#pragma once

#include <win/handle_table.h>
#include <win/types.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>

namespace qor::files {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator<(const FileId& o) const { return device != o.device ? device < o.device : inode < o.inode; }
  bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

FileId IdOf(const struct ::stat& st);

class FileObject : public qor::kernel::KernelObject {
 public:
  // Takes ownership of fd, whose sharing marks must already be taken (share::Acquire).
  FileObject(int fd, FileId id, DWORD access, DWORD share, std::filesystem::path host, bool deleteOnClose);
  ~FileObject() override;

  int fd() const { return fd_; }
  const FileId& id() const { return id_; }
  DWORD access() const { return access_; }
  DWORD share() const { return share_; }
  const std::filesystem::path& host() const { return host_; }
  bool CanRead() const;
  bool CanWrite() const;
  // Serialises position-dependent calls (read, write, seek) on this handle.
  std::mutex& lock() { return lock_; }

 private:
  int fd_;
  FileId id_;
  DWORD access_;
  DWORD share_;
  std::filesystem::path host_;
  bool deleteOnClose_;
  std::mutex lock_;
};

namespace share {

// Takes the sharing marks of an open with `access` and `shareMode` on fd (open for reading).
// False, with nothing taken, when they clash with another open of the file. An open without
// read or write access takes no part.
bool Acquire(int fd, DWORD access, DWORD shareMode);
// Whether a new open of the host file with this access would clash with the opens there now.
bool WouldRefuse(const std::filesystem::path& host, DWORD access);
// Whether an open of the host file refuses deletion (lacks FILE_SHARE_DELETE).
bool RefusesDelete(const std::filesystem::path& host);

}  // namespace share

// Opens a host file for another area that needs it kept open under the sharing rules (a loaded
// library keeps its file open for reading, sharing only reading, so it cannot be rewritten or
// deleted under the running code). Null with the last error set on failure.
std::shared_ptr<FileObject> OpenHostFileForReading(const std::filesystem::path& host);

}  // namespace qor::files
