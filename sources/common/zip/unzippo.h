// Read-only zip archives: skins, image sets, provider logos and downloaded image packages.
//
// Open reads the central directory once and indexes the entries by lower-cased name; entries
// are extracted into memory, stored or deflated, with the traditional zip encryption when a
// password is given. A failed call leaves the reason in GetLastZipError (codes of zip_errors.h).
#pragma once

#include "maps/string_ptr_map.h"
#include "zip/zip_access.h"

#include <win/types.h>

class CUnzippo {
 public:
  typedef CStringPtrMap<char, DWORD> CEntryIndex;

  CUnzippo();
  virtual ~CUnzippo();
  CUnzippo(const CUnzippo&) = delete;
  CUnzippo& operator=(const CUnzippo&) = delete;

  // Opens an archive file (device path); the password (8-bit, may be null) serves encrypted
  // entries.
  BOOL Open(LPCWSTR path, const char* password);
  // Opens an archive held in memory; the image must stay alive and unchanged until Close.
  BOOL Open(const void* image, DWORD size, const char* password);
  BOOL IsOpen() const;
  void Close();

  // The entry's directory record (fields at their zip offsets minus 4), or null. A null or
  // empty name gives the first entry; names compare without regard to case.
  const BYTE* FindEntry(const char* name) const;
  BOOL GetFileSize(const char* name, DWORD* size) const;
  // Reads min(size, entry size) bytes of the entry. A buffer smaller than the entry succeeds
  // with the entry's first bytes.
  BOOL ExtractFile(const char* name, void* buffer, DWORD size);
  // The whole entry in a new buffer freed by the caller with free(), or null; null with
  // kZipBadFormat for an entry claiming more than its stored bytes can hold, and with
  // kZipMoreData for one claiming more than `limit` bytes (refused before anything is read or
  // allocated). The buffer grows with the bytes that actually arrive, so a size the entry only
  // claims is never allocated ahead of them.
  BYTE* ExtractFileAlloc(const char* name, DWORD* size, DWORD limit = 0xFFFFFFFFu);
  // The bytes of an entry kept without compression or encryption, where they lie in an archive
  // opened over a memory image, once they match the entry's CRC: valid while the image is. Null,
  // with nothing read, for any other entry, for an archive opened from a file, and for an entry
  // whose header or bytes do not lie wholly inside the image; null after reading them when the
  // CRC differs. (ExtractFile gives the verdict on all of those.)
  const BYTE* FindStoredBytes(const char* name, DWORD* size) const;
  // Entry names in index order, lower-cased: start with cursor 1; null (cursor 0) at the end.
  const char* GetNextEntry(DWORD* cursor) const;

  int GetLastZipError() const { return m_lastError; }
  const CEntryIndex& GetIndex() const { return m_index; }

 private:
  BOOL OpenSource(const void* source, DWORD size, int mode, const char* password);
  int LoadCentralDirectory();
  int BuildIndex();
  BOOL Fail(int error);

  BOOL m_open = FALSE;
  qor::zip::ZIP_STATE* m_zip = nullptr;
  BYTE* m_directory = nullptr;
  DWORD m_directorySize = 0;
  CEntryIndex m_index;
  int m_lastError = qor::zip::kZipOk;
};
