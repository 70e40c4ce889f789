// The CRC-32 of zip entries (the polynomial of zlib's crc32), worked out with the processor's
// carry-less multiplication where it has one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::zip {

// The CRC-32 of `size` bytes continuing `crc` (0 to begin), as zlib's crc32 gives it.
uint32_t EntryCrc(uint32_t crc, const unsigned char* bytes, size_t size);

}  // namespace qor::zip
