/*
 * Wraps a WM_COPYDATA payload as a read-only stream and reads its length-prefixed UTF-16 strings.
 */
#include "commands/CommandPayload.h"

#include "data/StreamFields.h"

#include <cstring>
#include <string>
#include <vector>

CReadOnlyMemoryStream::CReadOnlyMemoryStream(const void* data, DWORD size)
    : m_data(static_cast<const BYTE*>(data)) {
  // Null data reads as an empty stream, whatever size is given.
  m_size = data != nullptr ? size : 0;
  m_position = 0;
}

BOOL CReadOnlyMemoryStream::Read(void* destination, DWORD count) {
  if (count == 0) return TRUE;
  // Compared as the bytes that remain, so m_position + count cannot wrap.
  if (m_size - m_position < count) return FALSE;
  if (destination != nullptr) std::memcpy(destination, m_data + m_position, count);
  m_position += count;
  return TRUE;
}

BOOL CReadOnlyMemoryStream::Write(const void*, DWORD) { return FALSE; }

bool ReadWideString(CStream* stream, CString& text) {
  text.Empty();
  INT32 count = 0;
  if (!qor::ambrel::ReadInt32(stream, &count) || count < 0) return false;
  const DWORD bytes = static_cast<DWORD>(count) * 2;
  // Checked in 64 bits before allocating. A count of 3 needs 6 remaining bytes, and an oversized
  // count fails without reserving memory.
  if (static_cast<ULONGLONG>(count) * 2 > stream->GetSize() - stream->GetPosition()) return false;
  std::vector<BYTE> raw(bytes);
  if (!stream->Read(raw.data(), bytes)) return false;
  // Assembled byte by byte: the payload has no alignment.
  std::u16string chars;
  chars.reserve(static_cast<size_t>(count));
  for (DWORD i = 0; i < bytes; i += 2) {
    const WCHAR c = static_cast<WCHAR>(raw[i] | (raw[i + 1] << 8));
    // Characters after the first 0 are still consumed, so the stream ends up past all the
    // announced bytes.
    if (c == 0) break;
    chars.push_back(c);
  }
  text = CString(chars.c_str(), static_cast<int>(chars.size()));
  return true;
}
