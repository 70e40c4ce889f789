// The source of an archive and its end record.
#include "zip/zip_access.h"

#include <win/files.h>
#include <win/kernel.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace qor::zip {
namespace {

// The end record is 22 fixed bytes followed by a comment of up to 65535 bytes. This is why the
// search reaches at most that far back from the end.
constexpr DWORD kEndRecordSize = 22;
constexpr DWORD kSearchLimit = 0xFFFF;
constexpr DWORD kSearchStep = 1024;
constexpr DWORD kSearchBlock = kSearchStep + 4;  // blocks overlap so a signature can't straddle

bool IsEndSignature(const BYTE* p) { return p[0] == 'P' && p[1] == 'K' && p[2] == 5 && p[3] == 6; }

// Offset of the last end-record signature within the last 64 KiB, searched backwards.
int FindEndRecord(ZIP_STATE* state, DWORD size, DWORD* found) {
  // Capping at the size keeps every read at or after offset 0. Sources shorter than 5 bytes skip
  // the loop and give kZipBadFormat.
  const DWORD maxBack = std::min(size, kSearchLimit);
  BYTE block[kSearchBlock];
  // For example, with size 3000 the reads are 1028 bytes at 1972, then 948, then 1028 bytes at 0
  // (back 3000). Each block overlaps the previous one by 4 bytes.
  for (DWORD back = 4; back < maxBack;) {
    back = std::min(back + kSearchStep, maxBack);
    const DWORD readPos = size - back;
    const DWORD readSize = std::min(kSearchBlock, back);
    if (!ZipSeek(state, readPos) || ZipRead(state, block, readSize) != readSize) return kZipReadError;
    // i runs from readSize - 4 down to 0. All four signature bytes therefore lie inside the block,
    // and the match nearest the end wins.
    for (DWORD i = readSize - 4 + 1; i-- > 0;) {
      if (IsEndSignature(block + i)) {
        *found = readPos + i;
        return kZipOk;
      }
    }
  }
  return kZipBadFormat;
}

int ReadEndRecord(ZIP_STATE* state) {
  const DWORD size = ZipSourceSize(state);
  DWORD at = 0;
  if (int error = FindEndRecord(state, size, &at)) return error;
  BYTE record[kEndRecordSize];
  if (!ZipSeek(state, at) || ZipRead(state, record, kEndRecordSize) != kEndRecordSize) return kZipReadError;
  // The end record holds the disk numbers at 4 and 6, the entry counts at 8 and 10, the directory
  // size at 12 and its offset at 16.
  const DWORD thisDisk = ReadLe16(record + 4);
  const DWORD directoryDisk = ReadLe16(record + 6);
  const DWORD entriesHere = ReadLe16(record + 8);
  const DWORD entriesTotal = ReadLe16(record + 10);
  const DWORD directorySize = ReadLe32(record + 12);
  const DWORD directoryOffset = ReadLe32(record + 16);
  if (thisDisk != 0 || directoryDisk != 0 || entriesHere != entriesTotal) return kZipMultiDisk;
  // The directory must end at or before the end record. The sum is taken in 64 bits, so an offset
  // of 0xFFFFFF00 with size 0x200 is rejected instead of wrapping.
  if (static_cast<ULONGLONG>(at) < static_cast<ULONGLONG>(directoryOffset) + directorySize) return kZipBadFormat;
  state->entryCount = entriesTotal;
  state->directoryOffset = directoryOffset;
  state->commentLength = ReadLe16(record + 20);
  return kZipOk;
}

}  // namespace

int ZipOpen(const void* source, DWORD size, int mode, const char* password, ZIP_STATE** out) {
  if (!out) return kZipBadState;
  *out = nullptr;
  // ZipClose is the deleter, so every early return closes the handle and frees the password. The
  // state is released only on success.
  std::unique_ptr<ZIP_STATE, int (*)(ZIP_STATE*)> state(new (std::nothrow) ZIP_STATE, &ZipClose);
  if (!state) return kZipNoMemory;
  if (mode == kZipSourceImage) {
    if (!source) return kZipCantOpen;
    state->flags = ZIP_STATE::kFlagImage;
    state->image = static_cast<const BYTE*>(source);
    state->imageSize = size;
  } else if (mode == kZipSourceFile) {
    if (!source) return kZipCantOpen;
    HANDLE file = CreateFileW(static_cast<LPCWSTR>(source), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kZipCantOpen;
    state->file = file;
    state->flags = ZIP_STATE::kFlagOwnsHandle;
    // Every offset in a file source is counted from this pointer.
    const DWORD start = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    if (start == INVALID_SET_FILE_POINTER) return kZipNoStart;
    state->start = start;
  } else {
    return kZipBadState;
  }
  // The password is copied, so the caller's string does not have to outlive the state.
  if (password) {
    const size_t length = std::strlen(password);
    state->password = static_cast<char*>(std::malloc(length + 1));
    if (!state->password) return kZipNoMemory;
    std::memcpy(state->password, password, length + 1);
  }
  if (int error = ReadEndRecord(state.get())) return error;
  *out = state.release();
  return kZipOk;
}

DWORD ZipSourceSize(ZIP_STATE* state) {
  if (state->flags & ZIP_STATE::kFlagImage) return state->imageSize;
  // This moves the file pointer to the end, so callers seek before reading. A failure returns 0,
  // which FindEndRecord turns into kZipBadFormat.
  const DWORD end = SetFilePointer(state->file, 0, nullptr, FILE_END);
  if (end == INVALID_SET_FILE_POINTER || end < state->start) return 0;
  return end - state->start;
}

DWORD ZipRead(ZIP_STATE* state, void* destination, DWORD count) {
  if (state->flags & ZIP_STATE::kFlagImage) {
    // ZipSeek keeps imagePos at or below imageSize, so this subtraction cannot wrap. Reads at the
    // end return 0.
    const DWORD n = std::min(count, state->imageSize - state->imagePos);
    if (n) std::memcpy(destination, state->image + state->imagePos, n);
    state->imagePos += n;
    return n;
  }
  DWORD read = 0;
  // A short file read still succeeds with the count read, so callers compare counts themselves.
  if (!ReadFile(state->file, destination, count, &read, nullptr)) {
    state->lastError = kZipReadError;
    return 0;
  }
  return read;
}

bool ZipSeek(ZIP_STATE* state, DWORD offset) {
  if (state->flags & ZIP_STATE::kFlagImage) {
    // Seeking exactly to imageSize is allowed, and later reads there return 0.
    if (offset > state->imageSize) {
      state->lastError = kZipReadError;
      return false;
    }
    state->imagePos = offset;
    return true;
  }
  // Archives are addressed with 32-bit offsets; the file pointer is moved without a high part.
  const ULONGLONG target = static_cast<ULONGLONG>(state->start) + offset;
  // SetFilePointer is given no high part and takes a signed LONG, so targets above 0x7FFFFFFF are
  // refused.
  if (target > 0x7FFFFFFFu ||
      SetFilePointer(state->file, static_cast<LONG>(target), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    state->lastError = kZipReadError;
    return false;
  }
  return true;
}

int ZipClose(ZIP_STATE* state) {
  if (!state) return kZipBadState;
  ZipCloseCurrentEntry(state);
  // The handle is closed only when this state opened it.
  if ((state->flags & ZIP_STATE::kFlagOwnsHandle) && state->file != INVALID_HANDLE_VALUE) CloseHandle(state->file);
  std::free(state->password);
  delete state;
  return kZipOk;
}

}  // namespace qor::zip
