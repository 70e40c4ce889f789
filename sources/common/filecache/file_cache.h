// Downloaded files kept in one folder, each under a number, described by the folder's
// "index.dat". The folder is bounded by a total size and an age: when an addition passes the
// size limit, the least recently used files go first.
//
// Files of the folder that belong to the cache: the numbered files, "index.dat", "0000" (the
// previous copy of a file while it is being replaced) and "00000" (a download in progress, see
// CInternetCache). Nothing else in the folder is touched.
//
// Every public operation takes the cache lock, so the cache may be used from the UI thread and
// from the request queue's worker at once. Operations report failure as FALSE or number 0 and
// throw nothing.
//
// The virtual slots are in a fixed order (destructor, Enable, AddFile, AddData): the caches of
// the application derive from this class and override them.
#pragma once

#include "filecache/cache_file_rec.h"
#include "maps/scalar_map.h"
#include "maps/string_map.h"

#include <win/cstring.h>
#include <win/kernel.h>

#include <vector>

class CFileCache {
 public:
  // No folder, no limits, enabled; seeds this thread's random numbers with the tick count.
  CFileCache();
  // Deletes "0000" from the folder.
  virtual ~CFileCache();

  // On: points the cache at the folder (SetFolder) and loads its index. Off: operations that
  // need the folder fail until the cache is enabled again.
  virtual BOOL Enable(BOOL on, LPCWSTR folder);
  // Moves the finished file at sourcePath into the cache under `number` (replacing that file and
  // its record) or, for number 0, under a new number. The group 0 means the file's own number.
  // Returns the number, 0 when nothing was stored (a source that could not be moved in stays
  // where it was; a file too large for the size limit is purged at once).
  virtual DWORD AddFile(DWORD group, DWORD extra, LPCWSTR name, LPCWSTR sourcePath, DWORD number);
  // The same for bytes in memory; an empty buffer stores nothing.
  virtual DWORD AddData(DWORD group, DWORD extra, LPCWSTR name, const BYTE* data, DWORD size, DWORD number);

  // Maximum age in days and total size in bytes; 0 = no limit. Applied on the next addition.
  void SetLimits(DWORD maxAgeDays, DWORD maxTotalSize);
  // Moves the cache's files from the current folder to this one (when they differ), removes
  // the old folder when that leaves it empty, and loads the new folder's index. An empty path
  // forgets the folder and empties the records; the files stay where they are.
  BOOL SetFolder(LPCWSTR folder);
  CString GetFolder() const;

  // The path of a cached file; stamps its last use with now and saves the index. FALSE for an
  // unknown number, a missing file, or a folder in its place.
  BOOL GetFilePath(DWORD number, CString& path);
  // The number recorded for a name (exact comparison), 0 when none.
  DWORD FindByName(LPCWSTR name) const;
  // A copy of the record. With sumGroup, its size is that of the whole group and its dates the
  // latest of the group's records.
  BOOL GetFileInfo(DWORD number, CACHE_FILE_REC& record, BOOL sumGroup) const;
  // All numbers (group 0) or those of one group, in index order.
  void GetFileNumbers(std::vector<DWORD>& numbers, DWORD group) const;
  // Folder followed by the number in decimal; empty for 0 or without a folder.
  CString GetFileName(DWORD number) const;
  DWORD GetTotalSize() const;
  // The size limit of SetLimits (0 = none).
  DWORD GetMaxTotalSize() const;
  BOOL IsEnabled() const;

  // Deletes the file and its record, and saves the index.
  BOOL RemoveFile(DWORD number);
  // Deletes every cache file of the folder and every record.
  void Clear();

 protected:
  // Re-reads "index.dat". When it holds no valid line (or is missing) the folder's cache files
  // are deleted and FALSE returned.
  BOOL LoadIndex();
  // Writes "index.dat" anew from the records, creating the folder when missing.
  BOOL SaveIndex();

  // The cache lock; recursive, so derived classes may hold it around calls of this class. An
  // internet cache stores its downloads under it from the request queue's worker, so it must not
  // be held around calls that reach the queue (requests, refreshes, cancels, Enable).
  void Lock() const { EnterCriticalSection(&m_lock); }
  void Unlock() const { LeaveCriticalSection(&m_lock); }
  class CLockScope {
   public:
    explicit CLockScope(const CFileCache& cache) : m_cache(cache) { m_cache.Lock(); }
    ~CLockScope() { m_cache.Unlock(); }
    CLockScope(const CLockScope&) = delete;
    CLockScope& operator=(const CLockScope&) = delete;

   private:
    const CFileCache& m_cache;
  };

 private:
  DWORD Store(DWORD group, DWORD extra, LPCWSTR name, DWORD number, LPCWSTR sourcePath, const BYTE* data,
              DWORD size);
  bool PutContent(const CString& target, LPCWSTR sourcePath, const BYTE* data, DWORD size);
  DWORD NewFileNumber() const;
  bool AddRecord(DWORD number, DWORD group, DWORD extra, DWORD size, LPCWSTR name);
  void InsertRecord(const CACHE_FILE_REC& record);
  void RemoveRecord(DWORD number);
  void ForgetName(const CString& name, DWORD number);
  void Purge();
  void DeleteCacheFiles();
  void MoveCacheFiles(const CString& from, const CString& to);
  void ForgetRecords();

  CString m_folder;  // ends with '\'; empty = none
  DWORD m_totalSize = 0;
  CScalarMap<DWORD, CACHE_FILE_REC> m_files;
  CStringMapOf<DWORD> m_names;
  DWORD m_maxAgeDays = 0;
  DWORD m_maxTotalSize = 0;
  bool m_enabled = true;
  mutable CRITICAL_SECTION m_lock;
};
