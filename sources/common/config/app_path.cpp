/*
 * Keeps the process's program folder in a cache behind a mutex. The cache is dropped and read
 * again from the registry whenever the device's root generation changes. An override replaces the
 * cached value until the next change of generation.
 */
#include "config/app_path.h"

#include "registry/vo_registry.h"

#include <win/device.h>
#include <win/text.h>

#include <mutex>

CString AddTrailingBackslash(const CString& folder) {
  if (folder.IsEmpty()) return folder;
  WCHAR last = folder[folder.GetLength() - 1];
  // A folder that ends in '/' is also left as it is; "\Program Files\Qor" becomes "\Program
  // Files\Qor\".
  if (last == u'\\' || last == u'/') return folder;
  return folder + u'\\';
}

namespace {

// The cached folder belongs to the device it was read from.
struct CachedAppPath {
  std::mutex lock;
  CString path;
  unsigned generation = 0;
};

CachedAppPath& Cache() {
  static CachedAppPath cache;
  return cache;
}

}  // namespace

CString GetAppPath(LPCWSTR overridePath) {
  CachedAppPath& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  const unsigned generation = qor::device::RootGeneration();
  // After a change of generation the folder is read again below, unless an override is given in
  // the same call.
  if (cache.generation != generation) {
    cache.path.Empty();
    cache.generation = generation;
  }
  if (overridePath) {
    cache.path = overridePath;
    // An empty override becomes "\", which is not empty, so the registry is then not read.
    if (cache.path.IsEmpty() || cache.path[cache.path.GetLength() - 1] != u'\\') cache.path += u'\\';
  }
  if (cache.path.IsEmpty()) {
    CVORegistry key(HKEY_LOCAL_MACHINE, QOR_PROGRAM_KEY, FALSE, FALSE);
    CString path = key.GetKey() ? key.GetString(u"AppPath", nullptr) : CString();
    key.Close();
    if (!path.IsEmpty()) {
      if (path[path.GetLength() - 1] != u'\\') path += u'\\';
      // Only a folder read from the registry is lower-cased; an override keeps its case.
      CharLowerBuffW(path.GetBuffer(), static_cast<DWORD>(path.GetLength()));
      path.ReleaseBuffer(path.GetLength());
    }
    cache.path = path;
  }
  return cache.path;
}
