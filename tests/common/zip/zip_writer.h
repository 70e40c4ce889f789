// Builds zip archives in memory for the reader's tests and benchmarks: stored or deflated
// entries, the traditional encryption, data descriptors, extra fields and comments.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor::test {

struct ZipEntrySpec {
  ZipEntrySpec() = default;
  ZipEntrySpec(std::string entryName, std::vector<uint8_t> bytes, bool deflated = false, std::string pass = {})
      : name(std::move(entryName)), data(std::move(bytes)), deflate(deflated), password(std::move(pass)) {}

  std::string name;
  std::vector<uint8_t> data;
  bool deflate = false;
  std::string password;  // non-empty: traditional encryption
  bool dataDescriptor = false;
  std::string extra;    // extra field, in the local header and the directory
  std::string comment;  // entry comment in the directory
  uint16_t time = 0x6A5C;
  uint16_t date = 0x5A8C;
};

std::vector<uint8_t> BuildZip(const std::vector<ZipEntrySpec>& entries, const std::string& archiveComment = "");

std::vector<uint8_t> Bytes(const std::string& text);
// Deterministic, mildly compressible bytes.
std::vector<uint8_t> SampleData(size_t size, uint32_t seed);

}  // namespace qor::test
