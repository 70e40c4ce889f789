#include "streams/file_mapping.h"

#include <win/files.h>
#include <win/kernel.h>

CFileMapping::~CFileMapping() { Close(); }

BOOL CFileMapping::Open(LPCWSTR path) {
  Close();
  if (!path || !*path) return FALSE;
  m_file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file == INVALID_HANDLE_VALUE) return FALSE;
  // The size is taken once and the mapping made of exactly that size, so the view and the size
  // handed out agree even when the file grows in between (a shorter file fails the mapping).
  const DWORD size = GetFileSize(m_file, nullptr);
  if (size != INVALID_FILE_SIZE && size > 0 && GetFileTime(m_file, nullptr, nullptr, &m_written))
    m_mapping = CreateFileMappingW(m_file, nullptr, PAGE_READONLY, 0, size, nullptr);
  if (m_mapping) m_view = static_cast<const BYTE*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
  if (!m_view) {
    Close();
    return FALSE;
  }
  m_size = size;
  return TRUE;
}

BOOL CFileMapping::IsUnchanged() const {
  // Every write sets the time of writing before its bytes land, but a truncation sets it only
  // after the pages past the new end are gone, so a read in between finds them gone while the
  // time is still the old one. The size is set before the pages go: asked after a read, one of
  // the two tells of any change that read could have seen.
  if (!m_view) return FALSE;
  DWORD high = 0;
  if (GetFileSize(m_file, &high) != m_size || high != 0) return FALSE;
  FILETIME written{};
  if (!GetFileTime(m_file, nullptr, nullptr, &written)) return FALSE;
  return written.dwLowDateTime == m_written.dwLowDateTime && written.dwHighDateTime == m_written.dwHighDateTime;
}

void CFileMapping::Close() {
  if (m_view) UnmapViewOfFile(m_view);
  if (m_mapping) CloseHandle(m_mapping);
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
  m_view = nullptr;
  m_mapping = nullptr;
  m_file = INVALID_HANDLE_VALUE;
  m_size = 0;
  m_written = FILETIME{};
}
