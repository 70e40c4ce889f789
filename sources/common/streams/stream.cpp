/*
 * Default Seek and Reset only change the shared size and position; WriteZeros and CopyFrom work
 * through the subclass's Read, Write and Seek in chunks of 1024 bytes.
 */
#include "streams/stream.h"

#include <algorithm>

namespace {
constexpr DWORD kChunk = 1024;
}

BOOL CStream::Seek(DWORD position) {
  m_position = std::min(position, m_size);
  return TRUE;
}

BOOL CStream::Reset() {
  m_size = 0;
  m_position = 0;
  return TRUE;
}

BOOL CStream::WriteZeros(DWORD count) {
  static const BYTE zeros[kChunk] = {};
  while (count > 0) {
    const DWORD chunk = std::min(count, kChunk);
    if (!Write(zeros, chunk)) return FALSE;
    count -= chunk;
  }
  return TRUE;
}

BOOL CStream::CopyFrom(CStream* source, DWORD offset, DWORD count) {
  if (count == 0) return TRUE;
  // The sum is taken in 64 bits so that offset 0xFFFFFFFF plus count 2 can't wrap to 1 and pass
  // the check.
  if (!source || static_cast<ULONGLONG>(source->GetSize()) < static_cast<ULONGLONG>(offset) + count) return FALSE;
  BYTE chunk[kChunk];
  for (DWORD done = 0; done < count;) {
    const DWORD n = std::min(count - done, kChunk);
    const DWORD saved = source->GetPosition();
    // The source is put back to its saved position before each Write.
    if (!source->Seek(offset + done) || !source->Read(chunk, n) || !source->Seek(saved)) return FALSE;
    if (!Write(chunk, n)) return FALSE;
    done += n;
  }
  return TRUE;
}
