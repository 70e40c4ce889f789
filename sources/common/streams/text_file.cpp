/*
 * Decodes a mapped file into a malloc'd wide string; the text is copied out before the mapping
 * closes on return.
 */
#include "streams/file_mapping.h"

#include <win/text.h>

#include <climits>
#include <cstdlib>
#include <cstring>

WCHAR* LoadTextFile(LPCWSTR path, DWORD* length) {
  CFileMapping file;
  if (!file.Open(path)) return nullptr;
  const BYTE* data = file.GetData();
  const DWORD size = file.GetSize();
  WCHAR* text = nullptr;
  DWORD chars = 0;
  if (size > 1 && data[0] == 0xFF && data[1] == 0xFE) {
    // An odd trailing byte is dropped: a 7-byte file gives (7 - 2) / 2 = 2 characters.
    chars = (size - 2) / 2;
    text = static_cast<WCHAR*>(std::malloc((static_cast<size_t>(chars) + 1) * sizeof(WCHAR)));
    if (!text) return nullptr;
    std::memcpy(text, data + 2, static_cast<size_t>(chars) * sizeof(WCHAR));
  } else {
    // The conversion call takes an int length, so larger files are refused.
    if (size > static_cast<DWORD>(INT_MAX)) return nullptr;
    const char* bytes = reinterpret_cast<const char*>(data);
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (needed < 0) return nullptr;
    text = static_cast<WCHAR*>(std::malloc((static_cast<size_t>(needed) + 1) * sizeof(WCHAR)));
    if (!text) return nullptr;
    // When the first call reports 0 characters, the result is an empty, terminated text.
    chars = needed > 0 ? static_cast<DWORD>(MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(size), text, needed)) : 0;
  }
  text[chars] = 0;
  if (length) *length = chars;
  return text;
}
