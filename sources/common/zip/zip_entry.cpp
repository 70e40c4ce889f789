// Reading one entry: stored or deflated, optionally under the traditional encryption.
#include "zip/zip_access.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qor::zip {
namespace {

// Bit 0 of the entry's general-purpose flags selects the traditional encryption. Bit 3 means the
// CRC and sizes followed the data, which changes where the password check byte comes from.
constexpr DWORD kFlagEncrypted = 1u << 0;
constexpr DWORD kFlagDataDescriptor = 1u << 3;
// The encryption header is counted in the compressed size, and it is consumed before any data is
// delivered. Only its twelfth decrypted byte is compared with the check byte.
constexpr DWORD kEncryptionHeaderSize = 12;
// The local header is 30 fixed bytes followed by the name and extra field. Its extra length lies
// at 28, just after the name length at 26.
constexpr DWORD kLocalHeaderSize = 30;
constexpr DWORD kLocalExtraLengthAt = 28;

int Fail(ZIP_STATE* state, int error) {
  state->lastError = error;
  return error;
}

// Refills the input buffer when it is used up and compressed bytes remain.
bool FillInput(ZIP_STATE* state) {
  ZIP_ENTRY_STATE& e = state->entry;
  // Returns true without reading while unread input remains, and also once the compressed bytes
  // are used up. In that case the caller sees inputCursor == inputFill and decides what it means.
  if (e.inputCursor < e.inputFill || e.compressedLeft == 0) return true;
  const DWORD n = std::min(e.compressedLeft, kZipBufferSize);
  // A short read is a failure, so the buffer never holds half a chunk. The keys advance with every
  // byte, so decryption must see the stream in order, header bytes included.
  if (ZipRead(state, e.input, n) != n) {
    state->lastError = kZipReadError;
    return false;
  }
  if (e.encrypted)
    for (DWORD i = 0; i < n; ++i) e.input[i] = e.keys.Decrypt(e.input[i]);
  e.inputFill = n;
  e.inputCursor = 0;
  e.compressedLeft -= n;
  return true;
}

}  // namespace

int ZipOpenCurrentEntry(ZIP_STATE* state, const BYTE* record) {
  if (!state || !record) return kZipBadState;
  // The state holds one entry at a time, so any entry still open is closed first. This frees its
  // inflater and buffer.
  ZipCloseCurrentEntry(state);
  state->lastError = kZipOk;
  ZIP_ENTRY_STATE& e = state->entry;
  e = ZIP_ENTRY_STATE{};
  std::memcpy(e.record, record, kDirRecordSize);
  e.input = static_cast<BYTE*>(std::malloc(kZipBufferSize));
  if (!e.input) return Fail(state, kZipNoMemory);
  // entryOpen is set before inflateInit2, so the close calls on the failure paths below still free
  // the buffer.
  state->entryOpen = true;

  // Any method other than 0 is inflated. The negative window bits make zlib expect a raw deflate
  // stream with no zlib header.
  if (ReadLe16(e.record + dir::kMethod) != 0) {
    e.deflated = true;
    const int rc = inflateInit2(&e.inflater, -MAX_WBITS);
    if (rc != Z_OK) {
      ZipCloseCurrentEntry(state);
      return Fail(state, rc == Z_MEM_ERROR ? kZipNoMemory : kZipInflateError);
    }
    e.inflateReady = true;
  }
  e.compressedLeft = ReadLe32(e.record + dir::kCompressedSize);
  e.uncompressedLeft = ReadLe32(e.record + dir::kUncompressedSize);
  const DWORD flags = ReadLe16(e.record + dir::kFlags);
  // With a data descriptor the check byte is the high byte of the DOS time (record[9]). Otherwise
  // it is the high byte of the CRC (record[15]).
  e.checkByte = (flags & kFlagDataDescriptor) ? e.record[dir::kTime + 1] : e.record[dir::kCrc + 3];
  if (flags & kFlagEncrypted) {
    e.encrypted = true;
    e.keys.Init(state->password);
    e.headerLeft = kEncryptionHeaderSize;
  }

  // The local header's own extra field may differ from the directory's, so its length is read.
  const ULONGLONG local = ReadLe32(e.record + dir::kLocalHeaderOffset);
  BYTE extraLength[2];
  // Offsets are added in 64 bits, so a header offset near 4 GiB fails as a read error instead of
  // wrapping around.
  if (local + kLocalExtraLengthAt > 0xFFFFFFFFu || !ZipSeek(state, static_cast<DWORD>(local + kLocalExtraLengthAt)) ||
      ZipRead(state, extraLength, 2) != 2) {
    ZipCloseCurrentEntry(state);
    return Fail(state, kZipReadError);
  }
  // For example, a local header at 100 with a 9-byte name and 4 extra bytes puts the data at 100 +
  // 30 + 9 + 4 = 143.
  const ULONGLONG data = local + kLocalHeaderSize + ReadLe16(e.record + dir::kNameLength) + ReadLe16(extraLength);
  if (data > 0xFFFFFFFFu || !ZipSeek(state, static_cast<DWORD>(data))) {
    ZipCloseCurrentEntry(state);
    return Fail(state, kZipReadError);
  }
  return kZipOk;
}

DWORD ZipReadCurrentEntry(ZIP_STATE* state, void* buffer, DWORD length) {
  if (!state) return 0;
  if (!state->entryOpen || !buffer) {
    state->lastError = kZipBadState;
    return 0;
  }
  state->lastError = kZipOk;
  ZIP_ENTRY_STATE& e = state->entry;
  BYTE* out = static_cast<BYTE*>(buffer);
  // Output is capped at the declared uncompressed size, even if inflate could produce more.
  const DWORD room = std::min(e.uncompressedLeft, length);
  DWORD delivered = 0;

  while (delivered < room) {
    if (!FillInput(state)) return delivered;
    while (e.headerLeft > 0 && e.inputCursor < e.inputFill) {
      const BYTE b = e.input[e.inputCursor++];
      if (--e.headerLeft == 0 && b != e.checkByte) {
        state->lastError = kZipBadPassword;
        return delivered;
      }
    }
    if (e.headerLeft > 0) {
      if (e.compressedLeft == 0) {  // the entry is shorter than its encryption header
        state->lastError = kZipBadFormat;
        return delivered;
      }
      // Going round again lets FillInput refill the buffer, because the cursor has reached the
      // fill.
      continue;
    }
    const DWORD available = e.inputFill - e.inputCursor;
    DWORD produced = 0;
    if (e.deflated) {
      e.inflater.next_in = e.input + e.inputCursor;
      e.inflater.avail_in = available;
      e.inflater.next_out = out + delivered;
      e.inflater.avail_out = room - delivered;
      // Output produced and input consumed are both measured from what inflate left in avail_out
      // and avail_in.
      const int rc = inflate(&e.inflater, Z_SYNC_FLUSH);
      produced = (room - delivered) - e.inflater.avail_out;
      e.inputCursor += available - e.inflater.avail_in;
      e.crc = static_cast<DWORD>(crc32(e.crc, out + delivered, produced));
      delivered += produced;
      e.uncompressedLeft -= produced;
      // The end of the stream stops the loop. The checks below then compare the remaining size and
      // the CRC.
      if (rc == Z_STREAM_END) break;
      if (rc != Z_OK) {
        state->lastError = kZipInflateError;
        return delivered;
      }
    } else {
      // No input left means compressedLeft ran out first. uncompressedLeft then stays above 0, so
      // the call reports kZipMoreData.
      if (available == 0) break;  // the stored data ended early
      produced = std::min(room - delivered, available);
      std::memcpy(out + delivered, e.input + e.inputCursor, produced);
      e.crc = static_cast<DWORD>(crc32(e.crc, out + delivered, produced));
      e.inputCursor += produced;
      delivered += produced;
      e.uncompressedLeft -= produced;
    }
  }

  // The entry stays open with its CRC and position kept, so the next call continues where this one
  // stopped.
  if (e.uncompressedLeft > 0) {
    state->lastError = kZipMoreData;
  } else {
    // Damaged data that still inflates, or a wrong password that passed the check byte, shows
    // here rather than as success.
    if (e.crc != ReadLe32(e.record + dir::kCrc)) state->lastError = kZipCrcMismatch;
    ZipCloseCurrentEntry(state);
  }
  return delivered;
}

void ZipCloseCurrentEntry(ZIP_STATE* state) {
  if (!state || !state->entryOpen) return;
  ZIP_ENTRY_STATE& e = state->entry;
  // inflateEnd runs only after a successful inflateInit2.
  if (e.inflateReady) inflateEnd(&e.inflater);
  std::free(e.input);
  e.input = nullptr;
  e.inflateReady = false;
  state->entryOpen = false;
}

}  // namespace qor::zip
