// Fuzz entry for the zip reader: the input is an archive image in memory. Every entry is
// listed and extracted; the reader must answer with an error code, never crash or overrun.
#include "zip/unzippo.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// Entries up to this size are extracted whole, through the buffer that grows with the bytes
// that really arrive; larger ones are asked for with this as the limit (refused before any
// allocation) and read through a bounded buffer.
constexpr DWORD kWholeEntryLimit = 1u << 24;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  CUnzippo zip;
  if (!zip.Open(data, static_cast<DWORD>(size), "k4tr92wx")) return 0;
  std::vector<BYTE> head(4096);
  zip.ExtractFile(nullptr, head.data(), static_cast<DWORD>(head.size()));
  DWORD cursor = 1;
  while (const char* name = zip.GetNextEntry(&cursor)) {
    DWORD entrySize = 0;
    if (!zip.GetFileSize(name, &entrySize)) continue;
    DWORD got = 0;
    BYTE* whole = zip.ExtractFileAlloc(name, &got, kWholeEntryLimit);
    if (whole && got != entrySize) std::abort();
    std::free(whole);
    if (entrySize > kWholeEntryLimit) zip.ExtractFile(name, head.data(), static_cast<DWORD>(head.size()));
    // A frame's limit below the entry's size: refused whatever the data holds.
    if (entrySize > 0 && zip.ExtractFileAlloc(name, &got, entrySize - 1)) std::abort();
  }
  return 0;
}
