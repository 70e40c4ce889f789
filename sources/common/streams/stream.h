// Byte streams: a position and a size over memory (CByteStorage) or a file (CFileStream).
// Every operation answers 1 for success and 0 for failure; none throws.
//
// The virtual slots are in a fixed order (deleting destructor, Seek, Reset, Read, Write):
// streams cross module boundaries, and a module built apart from this one must line up.
#pragma once

#include <win/types.h>

class CStream {
 public:
  CStream() = default;
  virtual ~CStream() = default;
  // position = min(position, size); always succeeds.
  virtual BOOL Seek(DWORD position);
  // size = position = 0.
  virtual BOOL Reset();
  virtual BOOL Read(void* destination, DWORD count) = 0;
  virtual BOOL Write(const void* source, DWORD count) = 0;

  // Writes count zero bytes in chunks of at most 1024.
  BOOL WriteZeros(DWORD count);
  // Copies count bytes from offset of source, chunk by chunk; the source's position is left as
  // it was. Fails before writing anything when the source is shorter than offset + count.
  BOOL CopyFrom(CStream* source, DWORD offset, DWORD count);

  DWORD GetSize() const { return m_size; }
  DWORD GetPosition() const { return m_position; }

 protected:
  DWORD m_size = 0;
  DWORD m_position = 0;

 private:
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;
};
