// A growable memory stream. Its bytes 0..size-1 are the content; capacity doubles from 128 so
// that appends are amortised.
#pragma once

#include "streams/stream.h"

class CByteStorage : public CStream {
 public:
  CByteStorage() = default;
  ~CByteStorage() override;

  BOOL Reset() override;  // frees the buffer
  BOOL Read(void* destination, DWORD count) override;
  BOOL Write(const void* source, DWORD count) override;

  // Makes the buffer exactly n bytes when n exceeds the capacity.
  BOOL Reserve(DWORD n);
  // Grows the content to n bytes (never shrinks it).
  BOOL SetSize(DWORD n);
  // Empties the content; a buffer of at most `keep` bytes stays for what is written next.
  BOOL Empty(DWORD keep);

  BYTE* GetBuffer() const { return m_buffer; }
  DWORD GetCapacity() const { return m_capacity; }

 private:
  BYTE* m_buffer = nullptr;
  DWORD m_capacity = 0;
};
