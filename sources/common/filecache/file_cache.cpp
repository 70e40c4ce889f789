/*
 * Runs the cache's public operations on two maps kept in step: m_files holds each record by
 * number, m_names the current number for each name, and m_totalSize follows the sizes through
 * InsertRecord and RemoveRecord. Each public operation here takes the recursive lock; the private
 * helpers expect the caller to hold it.
 */
#include "filecache/file_cache.h"

#include "filecache/cache_folder.h"
#include "filecache/cache_stamps.h"

#include <win/files.h>

#include <algorithm>
#include <cstdlib>

CFileCache::CFileCache() {
  InitializeCriticalSection(&m_lock);
  // NewFileNumber draws file numbers from rand(), seeded here.
  srand(GetTickCount());
}

CFileCache::~CFileCache() {
  // Only the replaced file's copy is deleted; the index and the numbered files stay for the next
  // load.
  if (!m_folder.IsEmpty()) DeleteFileW(m_folder + u"0000");
  m_files.RemoveAll();
  m_names.RemoveAll();
  DeleteCriticalSection(&m_lock);
}

BOOL CFileCache::Enable(BOOL on, LPCWSTR folder) {
  CLockScope lock(*this);
  if (!on) {
    m_enabled = false;
    return TRUE;
  }
  m_enabled = true;
  return SetFolder(folder);
}

void CFileCache::SetLimits(DWORD maxAgeDays, DWORD maxTotalSize) {
  CLockScope lock(*this);
  m_maxAgeDays = maxAgeDays;
  m_maxTotalSize = maxTotalSize;
}

BOOL CFileCache::SetFolder(LPCWSTR folder) {
  CLockScope lock(*this);
  CString target = WithTrailingBackslash(folder);
  // WithTrailingBackslash accepts a final '/', which this turns into '\', so "\A/" becomes "\A\".
  target.Replace(u'/', u'\\');
  if (target.IsEmpty()) {
    ForgetRecords();
    m_folder.Empty();
    return TRUE;
  }
  if (!m_folder.IsEmpty() && m_folder.CompareNoCase(target) != 0) {
    // If the new folder cannot be made, the moves fail and the files stay in the old folder.
    CreateFolderPath(target);
    MoveCacheFiles(m_folder, target);
    // Succeeds only when nothing else was in the old folder.
    RemoveDirectoryW(m_folder.Left(m_folder.GetLength() - 1));
  }
  // The folder is set and its index reloaded even when it is the current one; LoadIndex deletes
  // the folder's cache files when the index has no valid line, and SetFolder still returns TRUE.
  m_folder = target;
  LoadIndex();
  return TRUE;
}

CString CFileCache::GetFolder() const {
  CLockScope lock(*this);
  return m_folder;
}

BOOL CFileCache::GetFilePath(DWORD number, CString& path) {
  CLockScope lock(*this);
  if (!m_enabled || m_folder.IsEmpty()) return FALSE;
  CACHE_FILE_REC* record = m_files.LookupPtr(number);
  if (!record) return FALSE;
  const CString file = GetFileName(number);
  if (!IsExistingFile(file)) return FALSE;
  const CACHE_STAMP now = StampNow();
  record->lastUsedDate = now.date;
  record->lastUsedTime = now.time;
  // Each successful lookup rewrites the whole index file to keep the new use stamp.
  SaveIndex();
  path = file;
  return TRUE;
}

DWORD CFileCache::FindByName(LPCWSTR name) const {
  CLockScope lock(*this);
  DWORD number = 0;
  if (!name || !m_names.Lookup(CString(name), number)) return 0;
  return number;
}

BOOL CFileCache::GetFileInfo(DWORD number, CACHE_FILE_REC& record, BOOL sumGroup) const {
  CLockScope lock(*this);
  const CACHE_FILE_REC* found = m_files.LookupPtr(number);
  if (!found) return FALSE;
  record = *found;
  if (!sumGroup) return TRUE;
  // The loop also meets the record itself, as it shares the group, so sizes 100 and 250 in one
  // group give 350.
  record.size = 0;
  DWORD cursor = m_files.GetStartPosition();
  while (const auto* entry = m_files.NextEntry(cursor)) {
    const CACHE_FILE_REC& other = entry->value;
    if (other.group != found->group) continue;
    record.size += other.size;
    if (StampEarlier(record.createdDate, record.createdTime, other.createdDate, other.createdTime)) {
      record.createdDate = other.createdDate;
      record.createdTime = other.createdTime;
    }
    if (StampEarlier(record.lastUsedDate, record.lastUsedTime, other.lastUsedDate, other.lastUsedTime)) {
      record.lastUsedDate = other.lastUsedDate;
      record.lastUsedTime = other.lastUsedTime;
    }
  }
  return TRUE;
}

void CFileCache::GetFileNumbers(std::vector<DWORD>& numbers, DWORD group) const {
  CLockScope lock(*this);
  numbers.clear();
  DWORD cursor = m_files.GetStartPosition();
  while (const auto* entry = m_files.NextEntry(cursor))
    if (group == 0 || entry->value.group == group) numbers.push_back(entry->key);
}

CString CFileCache::GetFileName(DWORD number) const {
  CLockScope lock(*this);
  CString name;
  // Without a folder the bare number would name a file wherever the path resolves to.
  if (number == 0 || m_folder.IsEmpty()) return name;
  // Folder "\Cache\" and number 42 give "\Cache\42".
  name.Format(u"%s%u", static_cast<LPCWSTR>(m_folder), number);
  return name;
}

DWORD CFileCache::GetTotalSize() const {
  CLockScope lock(*this);
  return m_totalSize;
}

DWORD CFileCache::GetMaxTotalSize() const {
  CLockScope lock(*this);
  return m_maxTotalSize;
}

BOOL CFileCache::IsEnabled() const {
  CLockScope lock(*this);
  return m_enabled;
}

BOOL CFileCache::RemoveFile(DWORD number) {
  CLockScope lock(*this);
  if (!m_files.LookupPtr(number)) return FALSE;
  RemoveRecord(number);
  SaveIndex();
  return TRUE;
}

void CFileCache::Clear() {
  CLockScope lock(*this);
  DeleteCacheFiles();
  // The index file is among the deleted files, so no save follows.
  ForgetRecords();
}

void CFileCache::InsertRecord(const CACHE_FILE_REC& record) {
  if (const CACHE_FILE_REC* old = m_files.LookupPtr(record.number)) {
    // The total is lowered by the old size, clamped at 0; a total of 500, an old size of 200 and a
    // new one of 300 give 600.
    m_totalSize -= std::min(m_totalSize, old->size);
    ForgetName(old->name, record.number);
  }
  m_files.SetAt(record.number, record);
  // The name now points to this number even when another record held it.
  m_names.SetAt(record.name, record.number);
  m_totalSize += record.size;
}

void CFileCache::RemoveRecord(DWORD number) {
  const CACHE_FILE_REC* record = m_files.LookupPtr(number);
  if (!record) return;
  const CString file = GetFileName(number);
  if (IsExistingFile(file)) DeleteFileW(file);
  // The name and size are taken from the record before its key is removed.
  ForgetName(record->name, number);
  m_totalSize -= std::min(m_totalSize, record->size);
  m_files.RemoveKey(number);
}

// The name may have been given to a newer file since; that mapping stays. When it was this
// file's, another file of the same name (the same URL stored twice) takes it over.
void CFileCache::ForgetName(const CString& name, DWORD number) {
  DWORD named = 0;
  if (!m_names.Lookup(name, named) || named != number) return;
  m_names.RemoveKey(name);
  // The first other record in map order with the same name takes the name over.
  DWORD cursor = m_files.GetStartPosition();
  while (const auto* entry = m_files.NextEntry(cursor)) {
    if (entry->key != number && entry->value.name == name) {
      m_names.SetAt(name, entry->key);
      return;
    }
  }
}

void CFileCache::ForgetRecords() {
  m_files.RemoveAll();
  m_names.RemoveAll();
  m_totalSize = 0;
}

void CFileCache::DeleteCacheFiles() {
  // "index.dat", "0000" and "00000" are removed too, as their names count as cache files; without
  // a folder the list is empty.
  for (const CString& name : ListCacheFiles(m_folder)) DeleteFileW(m_folder + name);
}

void CFileCache::MoveCacheFiles(const CString& from, const CString& to) {
  // A name already taken in the new folder stays behind rather than being overwritten.
  for (const CString& name : ListCacheFiles(from)) MoveFileW(from + name, to + name);
}
