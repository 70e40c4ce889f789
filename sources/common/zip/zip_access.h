// The zip access layer under CUnzippo: one open source (a file or a memory image), the end
// record, and one entry read at a time. Every failure is an error code in the state.
#pragma once

#include "zip/pkware_keys.h"
#include "zip/zip_errors.h"

#include <win/types.h>

#include <zlib.h>

namespace qor::zip {

// Sources of ZipOpen.
inline constexpr int kZipSourceImage = 1;  // memory image of the given size; start 0
inline constexpr int kZipSourceFile = 2;   // device path of the archive

inline constexpr DWORD kZipBufferSize = 0x4000;
// A central directory record as copied: its fields lie at their zip offsets minus 4, because
// the copy skips the first record's signature.
inline constexpr DWORD kDirRecordSize = 42;
inline constexpr DWORD kDirRecordStep = 46;  // plus name, extra and comment lengths

struct ZIP_ENTRY_STATE {
  BYTE record[kDirRecordSize];  // copy of the entry's directory record
  BYTE* input = nullptr;        // kZipBufferSize bytes
  DWORD inputFill = 0;
  DWORD inputCursor = 0;
  DWORD compressedLeft = 0;
  DWORD uncompressedLeft = 0;
  DWORD crc = 0;
  bool deflated = false;
  bool inflateReady = false;
  bool encrypted = false;
  CPkwareKeys keys;
  DWORD headerLeft = 0;  // encryption-header bytes still to consume
  BYTE checkByte = 0;
  z_stream inflater{};
};

struct ZIP_STATE {
  DWORD flags = 0;  // kFlagImage, kFlagOwnsHandle
  HANDLE file = INVALID_HANDLE_VALUE;
  const BYTE* image = nullptr;
  int lastError = kZipOk;
  DWORD start = 0;
  DWORD imageSize = 0;
  DWORD imagePos = 0;
  DWORD entryCount = 0;
  DWORD commentLength = 0;
  DWORD directoryOffset = 0;
  char* password = nullptr;
  bool entryOpen = false;
  ZIP_ENTRY_STATE entry;

  static constexpr DWORD kFlagImage = 1;
  static constexpr DWORD kFlagOwnsHandle = 2;
};

// Opens the source, finds the end record and reads the directory's position. On success *out
// holds a new state; on failure it is null and the code says why.
int ZipOpen(const void* source, DWORD size, int mode, const char* password, ZIP_STATE** out);
// Bytes read at the current position (fewer at the end of an image); 0 with error 7 when the
// file can't be read.
DWORD ZipRead(ZIP_STATE* state, void* destination, DWORD count);
// Moves to an offset counted from the start of the archive; false (error 7) when it can't.
bool ZipSeek(ZIP_STATE* state, DWORD offset);
// Length of the source from the start of the archive.
DWORD ZipSourceSize(ZIP_STATE* state);
// Frees the state and closes an owned file; 9 for a null state.
int ZipClose(ZIP_STATE* state);

// Makes the directory record the current entry and positions the source at its data.
int ZipOpenCurrentEntry(ZIP_STATE* state, const BYTE* record);
// Reads up to `length` bytes of the current entry; returns the bytes delivered. Afterwards the
// state's error is 5 when the entry has more bytes, and the entry is closed when it is complete.
DWORD ZipReadCurrentEntry(ZIP_STATE* state, void* buffer, DWORD length);
void ZipCloseCurrentEntry(ZIP_STATE* state);

// Little-endian fields of the byte images.
inline DWORD ReadLe16(const BYTE* p) { return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8); }
inline DWORD ReadLe32(const BYTE* p) { return ReadLe16(p) | (ReadLe16(p + 2) << 16); }

// Field offsets within a copied directory record.
namespace dir {
inline constexpr DWORD kFlags = 4;
inline constexpr DWORD kMethod = 6;
inline constexpr DWORD kTime = 8;
inline constexpr DWORD kDate = 10;
inline constexpr DWORD kCrc = 12;
inline constexpr DWORD kCompressedSize = 16;
inline constexpr DWORD kUncompressedSize = 20;
inline constexpr DWORD kNameLength = 24;
inline constexpr DWORD kExtraLength = 26;
inline constexpr DWORD kCommentLength = 28;
inline constexpr DWORD kExternalAttributes = 34;
inline constexpr DWORD kLocalHeaderOffset = 38;
inline constexpr DWORD kName = 42;
}  // namespace dir

}  // namespace qor::zip
