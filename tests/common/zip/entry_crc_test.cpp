// The entries' CRC-32 agrees with zlib's crc32 for every length and alignment, whole or in
// pieces: the folded part covers whole 16-byte blocks from 64 bytes on, the rest goes to zlib.
#include "zip/entry_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(generator());
  return bytes;
}

uint32_t Zlib(uint32_t crc, const unsigned char* bytes, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, bytes, size));
}

TEST(EntryCrc, KnownValues) {
  const unsigned char digits[] = "123456789";
  EXPECT_EQ(qor::zip::EntryCrc(0, digits, 9), 0xCBF43926u);  // the CRC-32 check value
  EXPECT_EQ(qor::zip::EntryCrc(0, digits, 0), 0u);
  const std::vector<unsigned char> zeros(4096, 0);
  EXPECT_EQ(qor::zip::EntryCrc(0, zeros.data(), zeros.size()), Zlib(0, zeros.data(), zeros.size()));
  const std::vector<unsigned char> ones(4096, 0xFF);
  EXPECT_EQ(qor::zip::EntryCrc(0, ones.data(), ones.size()), Zlib(0, ones.data(), ones.size()));
}

TEST(EntryCrc, AgreesWithZlibForEveryLengthAndAlignment) {
  const std::vector<unsigned char> bytes = RandomBytes(600, 7);
  for (size_t offset = 0; offset < 16; ++offset)
    for (size_t size = 0; offset + size <= 400; ++size)
      ASSERT_EQ(qor::zip::EntryCrc(0, bytes.data() + offset, size), Zlib(0, bytes.data() + offset, size))
          << "offset " << offset << ", " << size << " bytes";
}

TEST(EntryCrc, LargePicturesWholeAndInPieces) {
  // A picture the size of the largest skin strip, and one a few bytes off any block size.
  for (const size_t size : {size_t{1015874}, size_t{(1 << 20) + 63}}) {
    const std::vector<unsigned char> bytes = RandomBytes(size, static_cast<unsigned>(size));
    const uint32_t whole = Zlib(0, bytes.data(), size);
    EXPECT_EQ(qor::zip::EntryCrc(0, bytes.data(), size), whole) << size;
    uint32_t pieces = 0;
    for (size_t at = 0, piece = 1; at < size; at += piece, piece = piece * 3 + 5)
      pieces = qor::zip::EntryCrc(pieces, bytes.data() + at, std::min(piece, size - at));
    EXPECT_EQ(pieces, whole) << size;
  }
}

}  // namespace
