/*
 * Buffers reads and writes of one file handle through a single heap buffer, which Attach sizes and
 * reuses across files. The buffer holds either a read cache (m_dirty false, m_fill bytes read
 * ahead, m_cursor the next unread one) or pending writes (m_dirty true, m_fill bytes not yet in
 * the file). Flush turns either state back into an empty buffer with the file pointer at
 * m_position. Read, Write and Seek flush first when the buffer holds the other direction's state,
 * so the file pointer stays where the next buffered step expects it.
 */
#include "streams/file_stream.h"

#include <win/files.h>
#include <win/kernel.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr DWORD kDefaultBuffer = 65536;
constexpr DWORD kMinBuffer = 256;
constexpr DWORD kPage = 4096;
}  // namespace

CFileStream::~CFileStream() {
  Close();
  std::free(m_buffer);
}

// Example: 0 gives 65536, 100 is raised to 256, 4096 stays as it is, and 10000 is cut to 8192
// (10000 minus 10000 % 4096, which is 1808).
DWORD CFileStream::EffectiveBufferSize(DWORD requested) {
  DWORD size = requested ? requested : kDefaultBuffer;
  size = std::max(size, kMinBuffer);
  if (size > kPage) size -= size % kPage;
  return size;
}

void CFileStream::Close() {
  if (m_file == INVALID_HANDLE_VALUE) return;
  Flush();
  CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
}

BOOL CFileStream::Open(LPCWSTR path, DWORD mode, DWORD bufferSize) {
  Close();
  if (!path || !*path) return FALSE;
  DWORD access = 0, share = 0, creation = 0, attributes = 0;
  // Only the low four bits pick the mode; any value other than the three modes fails before a file
  // is opened.
  switch (mode & 0xF) {
    case QOR_STREAM_READ:
      access = GENERIC_READ, share = FILE_SHARE_READ, creation = OPEN_EXISTING, attributes = FILE_ATTRIBUTE_NORMAL;
      break;
    case QOR_STREAM_WRITE:
      access = GENERIC_WRITE, share = FILE_SHARE_WRITE, creation = CREATE_ALWAYS, attributes = FILE_ATTRIBUTE_ARCHIVE;
      break;
    case QOR_STREAM_READWRITE:
      access = GENERIC_READ | GENERIC_WRITE, share = FILE_SHARE_READ | FILE_SHARE_WRITE, creation = OPEN_EXISTING,
      attributes = FILE_ATTRIBUTE_NORMAL;
      break;
    default:
      return FALSE;
  }
  HANDLE file = CreateFileW(path, access, share, nullptr, creation, attributes, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  // A reused stream must not carry the previous file's position over to this one.
  m_position = 0;
  return Attach(file, bufferSize);
}

BOOL CFileStream::Attach(HANDLE file, DWORD bufferSize) {
  Close();
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return FALSE;
  const DWORD size = EffectiveBufferSize(bufferSize);
  // The buffer is kept when its size already matches, so reopening with the same size allocates
  // nothing.
  if (!m_buffer || m_bufferSize != size) {
    std::free(m_buffer);
    m_buffer = static_cast<BYTE*>(std::malloc(size));
    m_bufferSize = m_buffer ? size : 0;
  }
  // Every failure from here on closes the handle, so a valid handle passed in is given up whether
  // or not the call succeeds.
  const DWORD fileSize = m_buffer ? GetFileSize(file, nullptr) : INVALID_FILE_SIZE;
  if (!m_buffer || fileSize == INVALID_FILE_SIZE) {
    CloseHandle(file);
    return FALSE;
  }
  m_file = file;
  m_size = fileSize;
  m_fill = m_cursor = 0;
  m_dirty = false;
  return TRUE;
}

BOOL CFileStream::Flush() {
  // dirty and fill are read before the buffer is emptied, so the buffer is empty afterwards even
  // when the write below fails.
  const bool dirty = m_dirty;
  const DWORD fill = m_fill;
  m_dirty = false;
  m_fill = 0;
  m_cursor = 0;
  // Without a file, flushing succeeds unless pending written bytes are being dropped.
  if (m_file == INVALID_HANDLE_VALUE) return !dirty || fill == 0;
  if (!dirty) {
    // A read cache ran ahead of the logical position; the file pointer goes back to it so the
    // next read or write happens where the caller thinks it does.
    if (fill > 0 && SetFilePointer(m_file, static_cast<LONG>(m_position), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
      return FALSE;
    return TRUE;
  }
  if (fill == 0) return TRUE;
  DWORD written = 0;
  // Pending bytes go out at the file pointer, which writes leave untouched until here, so it still
  // points where the first of them belongs.
  return WriteFile(m_file, m_buffer, fill, &written, nullptr) && written == fill;
}

BOOL CFileStream::Seek(DWORD position) {
  // Flushing first lands pending writes at their old place and drops the read cache before the
  // pointer moves.
  if (m_file == INVALID_HANDLE_VALUE || !Flush()) return FALSE;
  // A position past the known size is clamped to it, so a seek never extends the file.
  const DWORD target = std::min(position, m_size);
  if (SetFilePointer(m_file, static_cast<LONG>(target), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return FALSE;
  m_position = target;
  return TRUE;
}

BOOL CFileStream::Read(void* destination, DWORD count) {
  if (m_file == INVALID_HANDLE_VALUE || !m_buffer) return FALSE;
  if (m_dirty && !Flush()) return FALSE;
  BYTE* out = static_cast<BYTE*>(destination);
  for (DWORD remaining = count; remaining > 0;) {
    if (m_cursor >= m_fill) {
      DWORD got = 0;
      // A read that returns zero bytes (end of file) fails the whole call, so a count reaching
      // past the end returns 0.
      if (!ReadFile(m_file, m_buffer, m_bufferSize, &got, nullptr) || got == 0) return FALSE;
      m_fill = got;
      m_cursor = 0;
    }
    const DWORD n = std::min(m_fill - m_cursor, remaining);
    // A null destination skips count bytes without copying them.
    if (out) {
      std::memcpy(out, m_buffer + m_cursor, n);
      out += n;
    }
    m_cursor += n;
    remaining -= n;
  }
  m_position += count;
  m_size = std::max(m_size, m_position);
  return TRUE;
}

BOOL CFileStream::Write(const void* source, DWORD count) {
  if (m_file == INVALID_HANDLE_VALUE || !m_buffer) return FALSE;
  if (!source && count) return FALSE;
  // Writing straight after reading: drop the read cache first (see Flush).
  if (!m_dirty && m_fill > 0 && !Flush()) return FALSE;
  const BYTE* in = static_cast<const BYTE*>(source);
  // While writing, m_cursor follows m_fill, so no byte in the buffer counts as unread cache.
  m_cursor = m_fill;
  for (DWORD remaining = count; remaining > 0;) {
    const DWORD n = std::min(m_bufferSize - m_fill, remaining);
    std::memcpy(m_buffer + m_fill, in, n);
    in += n;
    m_fill += n;
    m_cursor = m_fill;
    m_dirty = true;
    remaining -= n;
    // A full buffer is written out at once, and Flush resets m_fill to 0 so the loop goes on with
    // an empty buffer. Example: with a 256-byte buffer, writing 600 bytes flushes 256, then 256,
    // and leaves 88 pending.
    if (m_fill == m_bufferSize && !Flush()) return FALSE;
  }
  m_position += count;
  m_size = std::max(m_size, m_position);
  return TRUE;
}
