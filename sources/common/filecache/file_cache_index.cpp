// Reading and writing "index.dat".
#include "filecache/cache_folder.h"
#include "filecache/cache_index.h"
#include "filecache/file_cache.h"
#include "streams/file_mapping.h"
#include "streams/file_stream.h"

#include <win/files.h>

#include <cstdlib>

BOOL CFileCache::LoadIndex() {
  CLockScope lock(*this);
  ForgetRecords();
  if (m_folder.IsEmpty()) return FALSE;
  DWORD length = 0;
  WCHAR* text = LoadTextFile(m_folder + u"index.dat", &length);
  const std::vector<CACHE_FILE_REC> records = text ? ParseCacheIndex(text, length) : std::vector<CACHE_FILE_REC>{};
  std::free(text);
  if (records.empty()) {
    // Cached files without an index are not kept.
    DeleteCacheFiles();
    return FALSE;
  }

  // A replacement cut short after the old copy went to "0000" leaves its record without a file;
  // the copy of that record's size is put back. Records naming no file can serve nothing and
  // are left out; sizes are taken from the files, as a cut-short replacement may have changed
  // the file before its record.
  const CString backup = m_folder + u"0000";
  bool backupRestored = false;
  for (CACHE_FILE_REC record : records) {
    const CString file = GetFileName(record.number);
    DWORD size = 0;
    if (!GetFileSizeOf(file, size)) {
      DWORD backupSize = 0;
      if (backupRestored || GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES ||
          !GetFileSizeOf(backup, backupSize) || backupSize != record.size || !MoveFileW(backup, file))
        continue;
      backupRestored = true;
      size = backupSize;
    }
    record.size = size;
    InsertRecord(record);
  }
  return TRUE;
}

BOOL CFileCache::SaveIndex() {
  CLockScope lock(*this);
  if (m_folder.IsEmpty() || !CreateFolderPath(m_folder)) return FALSE;
  CFileStream out;
  if (!out.Open(m_folder + u"index.dat", QOR_STREAM_WRITE, 0)) return FALSE;
  const WCHAR mark = 0xFEFF;
  bool written = out.Write(&mark, sizeof(mark)) != FALSE;
  DWORD total = 0;
  DWORD cursor = m_files.GetStartPosition();
  while (const auto* entry = m_files.NextEntry(cursor)) {
    const CString line = FormatCacheIndexLine(entry->value);
    written = written && out.Write(static_cast<LPCWSTR>(line), static_cast<DWORD>(line.GetLength()) * sizeof(WCHAR));
    total += entry->value.size;
  }
  m_totalSize = total;
  written = written && out.Flush();
  out.Close();
  return written;
}
