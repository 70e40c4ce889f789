// Fuzz entry for the zip reader: the input is an archive image in memory. Every entry is
// listed and extracted; the reader must answer with an error code, never crash or overrun.
#include "zip/unzippo.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// Entries claiming more than this are read through a bounded buffer instead of a whole-size
// allocation, so a forged size doesn't turn into a multi-gigabyte allocation here.
constexpr DWORD kWholeEntryLimit = 1u << 20;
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
    if (entrySize <= kWholeEntryLimit) {
      DWORD got = 0;
      std::free(zip.ExtractFileAlloc(name, &got));
    } else {
      zip.ExtractFile(name, head.data(), static_cast<DWORD>(head.size()));
    }
  }
  return 0;
}
