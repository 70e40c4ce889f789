// Storing files: the replace sequence with "0000", new numbers, records and the purge.
#include "filecache/cache_folder.h"
#include "filecache/cache_stamps.h"
#include "filecache/file_cache.h"
#include "streams/file_stream.h"

#include <win/files.h>

#include <algorithm>
#include <cstdlib>

DWORD CFileCache::AddFile(DWORD group, DWORD extra, LPCWSTR name, LPCWSTR sourcePath, DWORD number) {
  if (!sourcePath || !*sourcePath) return 0;
  return Store(group, extra, name, number, sourcePath, nullptr, 0);
}

DWORD CFileCache::AddData(DWORD group, DWORD extra, LPCWSTR name, const BYTE* data, DWORD size, DWORD number) {
  if (!data || size == 0) return 0;
  return Store(group, extra, name, number, nullptr, data, size);
}

// The previous copy of the file waits in "0000" until the new one is recorded, so that a failed
// step can put it back and a sequence cut short leaves it where the next load finds it.
DWORD CFileCache::Store(DWORD group, DWORD extra, LPCWSTR name, DWORD number, LPCWSTR sourcePath,
                        const BYTE* data, DWORD size) {
  CLockScope lock(*this);
  if (!m_enabled || m_folder.IsEmpty() || !name || !*name) return 0;
  if (sourcePath && !GetReadableFileSize(sourcePath, size)) return 0;
  if (!CreateFolderPath(m_folder)) return 0;
  if (number == 0) number = NewFileNumber();

  const CString target = GetFileName(number);
  const CString backup = m_folder + u"0000";
  DeleteFileW(backup);
  bool keptOld = false;
  const DWORD attributes = GetFileAttributesW(target);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A folder in the file's place is not the cache's to move.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !MoveFileW(target, backup)) return 0;
    keptOld = true;
  }
  if (!PutContent(target, sourcePath, data, size)) {
    if (keptOld) MoveFileW(backup, target);
    return 0;
  }
  if (!AddRecord(number, group, extra, size, name)) return 0;
  DeleteFileW(backup);
  return number;
}

bool CFileCache::PutContent(const CString& target, LPCWSTR sourcePath, const BYTE* data, DWORD size) {
  if (sourcePath) return MoveFileW(sourcePath, target) != FALSE;
  CFileStream out;
  bool written = out.Open(target, QOR_STREAM_WRITE, 0) && out.Write(data, size) && out.Flush();
  out.Close();
  if (!written) DeleteFileW(target);
  return written;
}

// Two draws of the device's rand() give the low and the high 16 bits. 0 is no file number, and
// a number that a record holds is taken even when its file has gone.
DWORD CFileCache::NewFileNumber() const {
  for (;;) {
    const DWORD low = static_cast<DWORD>(rand()) & 0xFFFFu;
    const DWORD high = static_cast<DWORD>(rand()) & 0xFFFFu;
    const DWORD number = low | (high << 16);
    if (number == 0 || m_files.LookupPtr(number)) continue;
    if (IsExistingFile(GetFileName(number))) continue;
    return number;
  }
}

bool CFileCache::AddRecord(DWORD number, DWORD group, DWORD extra, DWORD size, LPCWSTR name) {
  const CACHE_STAMP now = StampNow();
  CACHE_FILE_REC record;
  record.number = number;
  record.createdDate = record.lastUsedDate = now.date;
  record.createdTime = record.lastUsedTime = now.time;
  record.size = size;
  record.group = group ? group : number;
  record.extra = extra;
  record.name = name;
  InsertRecord(record);
  // The total now holds the new size (and no longer the size of a record it replaced).
  if (m_maxTotalSize && m_totalSize > m_maxTotalSize) Purge();
  const bool survived = m_files.LookupPtr(number) != nullptr;
  SaveIndex();
  return survived;
}

void CFileCache::Purge() {
  if (!m_maxAgeDays && !m_maxTotalSize) return;
  struct Use {
    DWORD number, date, time, size;
  };
  std::vector<Use> uses;
  uses.reserve(m_files.GetCount());
  DWORD cursor = m_files.GetStartPosition();
  while (const auto* entry = m_files.NextEntry(cursor))
    uses.push_back({entry->key, entry->value.lastUsedDate, entry->value.lastUsedTime, entry->value.size});
  std::stable_sort(uses.begin(), uses.end(),
                   [](const Use& a, const Use& b) { return StampEarlier(b.date, b.time, a.date, a.time); });

  const CACHE_STAMP cutOff = m_maxAgeDays ? StampDaysAgo(m_maxAgeDays) : CACHE_STAMP{};
  ULONGLONG sum = 0;
  size_t first = uses.size();
  for (size_t i = 0; i < uses.size(); ++i) {
    sum += uses[i].size;
    const bool tooBig = m_maxTotalSize && sum > m_maxTotalSize;
    const bool tooOld = m_maxAgeDays && StampEarlier(uses[i].date, uses[i].time, cutOff.date, cutOff.time);
    if (tooBig || tooOld) {
      first = i;
      break;
    }
  }
  for (size_t i = first; i < uses.size(); ++i) RemoveRecord(uses[i].number);
}
