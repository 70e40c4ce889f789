// A read-only view of a whole file.
#pragma once

#include <win/types.h>

class CFileMapping {
 public:
  CFileMapping() = default;
  virtual ~CFileMapping();
  CFileMapping(const CFileMapping&) = delete;
  CFileMapping& operator=(const CFileMapping&) = delete;

  // Maps the file at a device path; 0 when any step fails (an empty file can't be mapped).
  BOOL Open(LPCWSTR path);
  void Close();

  // Whether the file still has the size and the time of last writing it had when it was mapped:
  // FALSE once it was written or shortened in place, as far as any read of the view made before
  // this question could have seen (a file replaced by rename stays unchanged: the mapping keeps
  // the file it opened).
  BOOL IsUnchanged() const;

  const BYTE* GetData() const { return m_view; }
  DWORD GetSize() const { return m_size; }
  BOOL IsOpen() const { return m_view != nullptr; }

 private:
  HANDLE m_file = INVALID_HANDLE_VALUE;
  HANDLE m_mapping = nullptr;
  const BYTE* m_view = nullptr;
  DWORD m_size = 0;
  FILETIME m_written{};
};

// Reads a whole text file into a new zero-terminated wide string, freed by the caller with
// free(). UTF-16LE when the file starts with the byte-order mark, otherwise UTF-8. Null when
// the file can't be mapped (also an empty file) or memory runs out.
WCHAR* LoadTextFile(LPCWSTR path, DWORD* length);
