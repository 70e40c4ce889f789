// Read-only mappings of whole files. A mapping keeps its file open (and so under the sharing
// rules that keep writers away) until its handle is closed and its last view unmapped. Programs
// outside the device keep no such rules: a view whose file they shorten reads zeros past its new
// end instead of faulting (view_fault_guard.h).
#include "file_errors.h"
#include "file_object.h"
#include "view_fault_guard.h"

#include <win/files.h>
#include <win/handle_table.h>
#include <win/kernel.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace {

// View offsets must be multiples of 64 KiB. For example, 131072 passes, while 4096 fails with
// ERROR_MAPPED_ALIGNMENT.
constexpr uint64_t kAllocationGranularity = 65536;

// Shares ownership of the FileObject, so the file stays open while the mapping or any view of it
// lives. The size is fixed when the mapping is made.
class MappingObject : public qor::kernel::KernelObject {
 public:
  MappingObject(std::shared_ptr<qor::files::FileObject> file, uint64_t size) : file_(std::move(file)), size_(size) {}
  const qor::files::FileObject& file() const { return *file_; }
  uint64_t size() const { return size_; }

 private:
  std::shared_ptr<qor::files::FileObject> file_;
  uint64_t size_;
};

// Each mapped view is keyed by its base address. It keeps its mapping alive and records the length
// that munmap needs.
struct View {
  size_t length;
  std::shared_ptr<MappingObject> mapping;
};

// Allocated once and never freed, so the lock outlives static destruction.
std::mutex& ViewsLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
// Never freed, for the same reason as the lock.
std::map<const void*, View>& Views() {
  static auto* views = new std::map<const void*, View>;
  return *views;
}

HANDLE FailNull(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

extern "C" HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                                     DWORD dwMaximumSizeLow, LPCWSTR lpName) {
  if (hFile == INVALID_HANDLE_VALUE) return FailNull(ERROR_NOT_SUPPORTED);  // no memory-only sections
  auto file = qor::kernel::LookupHandleAs<qor::files::FileObject>(hFile);
  if (!file) return FailNull(ERROR_INVALID_HANDLE);
  if (lpName) return FailNull(ERROR_NOT_SUPPORTED);
  // Only the low protection byte is compared, and it must be PAGE_READONLY. Modifier bits above it
  // are ignored.
  if ((flProtect & 0xFF) != PAGE_READONLY) return FailNull(ERROR_INVALID_PARAMETER);
  if (!file->CanRead()) return FailNull(ERROR_ACCESS_DENIED);
  struct stat st;
  if (::fstat(file->fd(), &st) != 0) {
    qor::files::FailWithErrno();
    return nullptr;
  }
  uint64_t fileSize = static_cast<uint64_t>(st.st_size);
  uint64_t size = (static_cast<uint64_t>(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
  // A zero size means the whole file, so an empty file cannot be mapped.
  if (size == 0) {
    if (fileSize == 0) return FailNull(ERROR_FILE_INVALID);  // nothing to map
    size = fileSize;
  } else if (size > fileSize) {
    return FailNull(ERROR_NOT_ENOUGH_MEMORY);  // a read-only mapping cannot grow its file
  }
  return qor::kernel::InsertHandle(std::make_shared<MappingObject>(std::move(file), size));
}

extern "C" LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                                DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto mapping = qor::kernel::LookupHandleAs<MappingObject>(hFileMappingObject);
  if (!mapping) return FailNull(ERROR_INVALID_HANDLE);
  if (dwDesiredAccess & (FILE_MAP_WRITE | FILE_MAP_COPY)) return FailNull(ERROR_ACCESS_DENIED);
  uint64_t offset = (static_cast<uint64_t>(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
  // For example, with a mapping of 200000 bytes, offset 131072 passes here and the next check.
  if (offset % kAllocationGranularity) return FailNull(ERROR_MAPPED_ALIGNMENT);
  if (offset >= mapping->size()) return FailNull(ERROR_ACCESS_DENIED);
  // A zero count maps the rest of the mapping, so the example above gets 68928 bytes.
  uint64_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : mapping->size() - offset;
  if (offset + length > mapping->size()) return FailNull(ERROR_ACCESS_DENIED);
  // A shared read-only map, so writes made through other handles show in the view.
  void* base = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, mapping->file().fd(),
                      static_cast<off_t>(offset));
  if (base == MAP_FAILED) return FailNull(qor::files::ErrorFromErrno(errno));
  qor::files::GuardView(base, static_cast<size_t>(length));  // its file may be shortened by others
  std::lock_guard<std::mutex> guard(ViewsLock());
  // The lock is taken only after mmap, and only to record the view.
  Views()[base] = View{static_cast<size_t>(length), std::move(mapping)};
  return base;
}

extern "C" BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  View view;
  {
    std::lock_guard<std::mutex> guard(ViewsLock());
    auto it = Views().find(lpBaseAddress);
    if (it == Views().end()) return qor::files::Fail(ERROR_INVALID_ADDRESS);
    // The entry is moved out under the lock, so the guard release and munmap run outside it. The
    // mapping reference drops when `view` goes out of scope.
    view = std::move(it->second);
    Views().erase(it);
  }
  // The guard is released while the range is still mapped.
  qor::files::ReleaseViewGuard(lpBaseAddress);
  ::munmap(const_cast<void*>(lpBaseAddress), view.length);
  return TRUE;
}
