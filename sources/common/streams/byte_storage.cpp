#include "streams/byte_storage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr DWORD kFirstCapacity = 128;
}

CByteStorage::~CByteStorage() { std::free(m_buffer); }

BOOL CByteStorage::Reset() {
  std::free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  return CStream::Reset();
}

BOOL CByteStorage::Empty(DWORD keep) {
  return m_capacity > keep ? Reset() : CStream::Reset();
}

BOOL CByteStorage::Reserve(DWORD n) {
  if (n <= m_capacity) return TRUE;
  // A failed growth keeps the old block: the content written so far is not lost.
  void* grown = std::realloc(m_buffer, n);
  if (!grown) return FALSE;
  m_buffer = static_cast<BYTE*>(grown);
  m_capacity = n;
  return TRUE;
}

BOOL CByteStorage::SetSize(DWORD n) {
  if (m_size >= n) return TRUE;
  ULONGLONG capacity = std::max(m_capacity, kFirstCapacity);
  while (capacity < n) capacity *= 2;
  // Past 2 GiB doubling would leave 32 bits; the exact size is enough there.
  const DWORD wanted = capacity > 0xFFFFFFFFu ? n : static_cast<DWORD>(capacity);
  if (wanted > m_capacity && !Reserve(wanted)) return FALSE;
  m_size = n;
  return TRUE;
}

BOOL CByteStorage::Read(void* destination, DWORD count) {
  if (count == 0) return TRUE;
  if (!m_buffer) return FALSE;
  if (static_cast<ULONGLONG>(m_position) + count > m_size) return FALSE;
  if (destination) std::memcpy(destination, m_buffer + m_position, count);
  m_position += count;
  return TRUE;
}

BOOL CByteStorage::Write(const void* source, DWORD count) {
  if (!source) return FALSE;
  if (count == 0) return TRUE;
  // A write that would pass 4 GiB can't be addressed with a 32-bit size.
  if (static_cast<ULONGLONG>(m_position) + count > 0xFFFFFFFFu) return FALSE;
  // The source may lie in this very buffer, which growing can move.
  const BYTE* from = static_cast<const BYTE*>(source);
  const bool inside = m_buffer && from >= m_buffer && from < m_buffer + m_capacity;
  const size_t insideOffset = inside ? static_cast<size_t>(from - m_buffer) : 0;
  if (!SetSize(m_position + count)) return FALSE;
  if (inside) from = m_buffer + insideOffset;
  std::memmove(m_buffer + m_position, from, count);
  m_position += count;
  return TRUE;
}
