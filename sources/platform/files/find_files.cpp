// Searches of a folder: FindFirstFile takes a snapshot of the matching entries, sorted by name
// without regard to case, and FindNextFile hands them out one by one.
#include "file_attributes.h"
#include "file_errors.h"
#include "file_time.h"
#include "find_pattern.h"

#include <win/device_paths.h>
#include <win/files.h>
#include <win/handle_table.h>
#include <win/kernel.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Holds the snapshot taken by one search. Next hands the entries out in order under a lock, so two
// threads on one handle never receive the same entry.
class FindObject : public qor::kernel::KernelObject {
 public:
  explicit FindObject(std::vector<WIN32_FIND_DATAW> entries) : entries_(std::move(entries)) {}
  bool Next(WIN32_FIND_DATAW& out) {
    std::lock_guard<std::mutex> guard(lock_);
    if (next_ >= entries_.size()) return false;
    out = entries_[next_++];
    return true;
  }

 private:
  std::mutex lock_;
  std::vector<WIN32_FIND_DATAW> entries_;
  size_t next_ = 0;
};

// An entry is skipped when stat fails or when its name does not fit cFileName with its terminator.
// stat follows links, so a link whose target is gone is skipped too.
bool FillRecord(const std::filesystem::path& host, std::u16string_view name, WIN32_FIND_DATAW& out) {
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return false;
  if (name.size() >= MAX_PATH) return false;
  std::memset(&out, 0, sizeof out);
  out.dwFileAttributes = qor::files::AttributesOf(st);
  // stat offers no creation time, so the last write time is used in its place.
  out.ftCreationTime = qor::files::ToFileTime(st.st_mtim);
  out.ftLastAccessTime = qor::files::ToFileTime(st.st_atim);
  out.ftLastWriteTime = qor::files::ToFileTime(st.st_mtim);
  // Folders report a size of 0.
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  out.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  out.nFileSizeLow = static_cast<DWORD>(size);
  // dwOID gets only the low 32 bits of the inode number.
  out.dwOID = static_cast<DWORD>(st.st_ino);
  std::copy(name.begin(), name.end(), out.cFileName);
  out.cFileName[name.size()] = 0;
  return true;
}

bool NameLess(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
  // Compares the names character by character after FoldCase, up to their terminators. Names that
  // are equal apart from case are not less than each other.
  for (size_t i = 0;; ++i) {
    char16_t x = qor::device::FoldCase(a.cFileName[i]);
    char16_t y = qor::device::FoldCase(b.cFileName[i]);
    if (x != y) return x < y;
    if (!x) return false;
  }
}

}  // namespace

extern "C" HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The path is resolved only to check the name and set the last error. The listing itself uses
  // HostPath of the folder part.
  if (!qor::files::ResolveDevicePath(lpFileName)) return INVALID_HANDLE_VALUE;
  std::u16string_view path(lpFileName);
  size_t cut = path.find_last_of(u"\\/");
  // With no separator the folder part is empty and the whole string is the pattern.
  std::u16string_view folder = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut);
  std::u16string_view pattern = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
  std::filesystem::path hostFolder = qor::device::HostPath(folder);

  DIR* dir = ::opendir(hostFolder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<WIN32_FIND_DATAW> found;
  // An empty pattern, as in a path ending in a separator, gathers nothing and so ends with
  // ERROR_FILE_NOT_FOUND.
  if (!pattern.empty()) {
    while (dirent* entry = ::readdir(dir)) {
      std::string hostName = entry->d_name;
      if (hostName == "." || hostName == "..") continue;
      std::u16string name = qor::device::FromUtf8(hostName);
      if (!qor::files::MatchesPattern(name, pattern)) continue;
      WIN32_FIND_DATAW record;
      if (FillRecord(hostFolder / hostName, name, record)) found.push_back(record);
    }
  }
  ::closedir(dir);
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(found.begin(), found.end(), NameLess);
  auto search = std::make_shared<FindObject>(std::move(found));
  // The first entry is returned at once; the handle keeps the rest for FindNextFileW.
  search->Next(*lpFindFileData);
  return qor::kernel::InsertHandle(search);
}

extern "C" BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto search = qor::kernel::LookupHandleAs<FindObject>(hFindFile);
  if (!search) return qor::files::Fail(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return qor::files::Fail(ERROR_INVALID_PARAMETER);
  if (!search->Next(*lpFindFileData)) return qor::files::Fail(ERROR_NO_MORE_FILES);
  return TRUE;
}

extern "C" BOOL FindClose(HANDLE hFindFile) {
  // Only a handle that holds a FindObject is closed here. Any other kind gets
  // ERROR_INVALID_HANDLE.
  if (!qor::kernel::LookupHandleAs<FindObject>(hFindFile) || !qor::kernel::RemoveHandle(hFindFile))
    return qor::files::Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
