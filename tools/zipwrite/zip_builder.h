// Builds a zip archive in memory: stored or deflated entries, the traditional encryption, data
// descriptors, extra fields and comments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zipwrite {

struct ZipEntry {
  ZipEntry() = default;
  ZipEntry(std::string entryName, std::vector<uint8_t> bytes, bool deflated = false, std::string pass = {})
      : name(std::move(entryName)), data(std::move(bytes)), deflate(deflated), password(std::move(pass)) {}

  std::string name;
  std::vector<uint8_t> data;
  bool deflate = false;
  std::string password;  // non-empty: traditional encryption
  bool dataDescriptor = false;
  std::string extra;    // extra field, in the local header and the directory
  std::string comment;  // entry comment in the directory
  uint16_t time = 0;    // DOS time and date
  uint16_t date = 0;
};

// Byte `index` (0..10) of the random header that opens an encrypted entry.
using HeaderByteSource = std::function<uint8_t(int index)>;

// Raw deflate (no zlib wrapper), best compression. Throws std::runtime_error when zlib fails.
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data);

// Throws std::runtime_error when an entry or the archive is too large for the format.
std::vector<uint8_t> BuildZip(const std::vector<ZipEntry>& entries, const std::string& archiveComment,
                              const HeaderByteSource& headerByte);

}  // namespace zipwrite
