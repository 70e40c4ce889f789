/*
 * Turns packed entries into zip entries with one fixed modification date and builds the archive.
 * The random bytes the encryption draws on come from std::random_device.
 */
#include "skin_packer.h"

#include "zip_builder.h"

#include <random>

namespace skinpack {

std::vector<uint8_t> BuildArchive(const std::vector<PackedEntry>& entries,
                                  const std::string& passphrase) {
  constexpr uint16_t kDate = (46 << 9) | (1 << 5) | 1;  // 2026-01-01: fixed, so packs repeat
  std::vector<zipwrite::ZipEntry> zipEntries;
  zipEntries.reserve(entries.size());
  for (const PackedEntry& e : entries) {
    // The third argument is false only for empty data.
    zipwrite::ZipEntry& z = zipEntries.emplace_back(e.name, e.data, !e.data.empty(), passphrase);
    z.date = kDate;
  }
  std::random_device random;
  // The callback ignores the index it is given and returns a fresh random byte on each call.
  return zipwrite::BuildZip(zipEntries, "", [&random](int) { return static_cast<uint8_t>(random()); });
}

}  // namespace skinpack
