// A buffered file stream. One buffer serves both directions: reads keep a read cache in it,
// writes collect bytes in it until it is full or flushed. Size is the file's length when it
// was attached, raised by writes; position is the logical offset.
#pragma once

#include "streams/stream.h"

// Modes of CFileStream::Open (low four bits).
#define QOR_STREAM_READ 0u
#define QOR_STREAM_WRITE 1u       // created or truncated
#define QOR_STREAM_READWRITE 2u   // must exist

class CFileStream : public CStream {
 public:
  CFileStream() = default;
  ~CFileStream() override;

  // Opens a device path; buffer size 0 means 64 KiB. The stream starts at position 0.
  BOOL Open(LPCWSTR path, DWORD mode, DWORD bufferSize);
  // Takes ownership of an open file handle. The buffer is the requested size (0 = 65536), at
  // least 256, and above 4096 rounded down to a multiple of 4096.
  BOOL Attach(HANDLE file, DWORD bufferSize);
  // Writes pending bytes and empties the buffer.
  BOOL Flush();
  // Flushes and closes the file; the stream is then without a file.
  void Close();

  BOOL Seek(DWORD position) override;
  BOOL Read(void* destination, DWORD count) override;
  BOOL Write(const void* source, DWORD count) override;

  HANDLE GetHandle() const { return m_file; }
  DWORD GetBufferSize() const { return m_bufferSize; }

  static DWORD EffectiveBufferSize(DWORD requested);

 private:
  HANDLE m_file = INVALID_HANDLE_VALUE;
  BYTE* m_buffer = nullptr;
  DWORD m_bufferSize = 0;
  DWORD m_fill = 0;
  DWORD m_cursor = 0;
  bool m_dirty = false;
};
