// An open device file: the kernel object behind a file handle.
//
// Every open file takes part in the device's sharing rules for as long as it is open: a later
// open of the same file (same host device and inode, whatever path reached it) is refused when
// it asks for access that an earlier open does not share, or shares less than an earlier open
// uses. Deleting, moving or replacing a file needs FILE_SHARE_DELETE from every open of it.
// The rules hold between the opens of this process.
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

class FileObject : public qor::kernel::KernelObject {
 public:
  // Takes ownership of fd; the share entry must already have been granted (see ShareTable).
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

// The sharing state of every open file of the process. Hold Lock() across a check and the
// open (or the destructive operation) that it allows, so no other open slips in between.
namespace share {
std::unique_lock<std::recursive_mutex> Lock();
// Whether a new open with this access and share mode fits the opens of `id`.
bool Allows(const FileId& id, DWORD access, DWORD shareMode);
// Whether `id` may be deleted, moved or replaced now.
bool AllowsDelete(const FileId& id);
void Add(const FileId& id, DWORD access, DWORD shareMode);
void Remove(const FileId& id, DWORD access, DWORD shareMode);
}  // namespace share

// Opens a host file for another area that needs it kept open under the sharing rules (a loaded
// library keeps its file open for reading, sharing only reading, so it cannot be rewritten or
// deleted under the running code). Null with the last error set on failure.
std::shared_ptr<FileObject> OpenHostFileForReading(const std::filesystem::path& host);

FileId IdOf(const struct ::stat& st);

}  // namespace qor::files
