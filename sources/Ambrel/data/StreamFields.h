// Little-endian fields of the saved forms, read from and written to a CStream. Each answers
// false when the stream fails (a short read above all), so callers stop at the first failure.
#pragma once

#include <win/types.h>

#include "streams/stream.h"

namespace qor::ambrel {

inline bool WriteUInt16(CStream* stream, WORD value) {
  const BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
  return stream->Write(bytes, sizeof bytes) != FALSE;
}

inline bool WriteInt32(CStream* stream, INT32 value) {
  const UINT32 v = static_cast<UINT32>(value);
  const BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                         static_cast<BYTE>(v >> 24)};
  return stream->Write(bytes, sizeof bytes) != FALSE;
}

inline bool ReadUInt16(CStream* stream, WORD* value) {
  BYTE bytes[2];
  if (!stream->Read(bytes, sizeof bytes)) return false;
  *value = static_cast<WORD>(bytes[0] | (bytes[1] << 8));
  return true;
}

inline bool ReadInt32(CStream* stream, INT32* value) {
  BYTE bytes[4];
  if (!stream->Read(bytes, sizeof bytes)) return false;
  *value = static_cast<INT32>(static_cast<UINT32>(bytes[0]) | (static_cast<UINT32>(bytes[1]) << 8) |
                              (static_cast<UINT32>(bytes[2]) << 16) | (static_cast<UINT32>(bytes[3]) << 24));
  return true;
}

}  // namespace qor::ambrel
