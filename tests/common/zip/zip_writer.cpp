/*
 * Makes deterministic test inputs: SampleData steps a linear congruential sequence over a small
 * alphabet, and BuildZip reduces the plans to plain entries before building.
 */
#include "zip_writer.h"

namespace qor::test {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<uint8_t> SampleData(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  // The +1 keeps seed 0 from starting the sequence at zero.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // Words from a small alphabet: compresses, but not to nothing.
    data[i] = static_cast<uint8_t>("abcdefgh ijklmnop\n"[(x >> 16) % 18]);
  }
  return data;
}

std::vector<uint8_t> BuildZip(const std::vector<ZipEntryPlan>& entries, const std::string& archiveComment) {
  // Copying slices each plan to its ZipEntry base, keeping the fixed time and date it set.
  const std::vector<zipwrite::ZipEntry> plain(entries.begin(), entries.end());
  // The byte depends only on i, so archives repeat; i = 1 gives 0x6B.
  return zipwrite::BuildZip(plain, archiveComment, [](int i) { return static_cast<uint8_t>(0x5A + i * 17); });
}

}  // namespace qor::test
