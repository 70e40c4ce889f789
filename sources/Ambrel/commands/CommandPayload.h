// Reading a command's payload: the bytes of a WM_COPYDATA seen as a read-only stream, with
// int32 fields and strings (an int32 character count, then that many UTF-16 characters).
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include "streams/stream.h"

// A stream over bytes it does not own; writing fails.
class CReadOnlyMemoryStream : public CStream {
 public:
  CReadOnlyMemoryStream(const void* data, DWORD size);
  BOOL Read(void* destination, DWORD count) override;
  BOOL Write(const void* source, DWORD count) override;

 private:
  const BYTE* m_data;
};

// False, and the string left empty, when the count is negative or more characters are
// announced than the bytes that remain. The string ends at its first 0 character, as any
// reader of it as a C string would see it.
bool ReadWideString(CStream* stream, CString& text);
