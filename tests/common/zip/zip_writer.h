// Builds zip archives in memory for the reader's tests and benchmarks: stored or deflated
// entries, the traditional encryption, data descriptors, extra fields and comments.
#pragma once

#include "zip_builder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor::test {

// An entry with a fixed time and date, so archives repeat from run to run.
struct ZipEntryPlan : zipwrite::ZipEntry {
  ZipEntryPlan() { SetStamp(); }
  ZipEntryPlan(std::string entryName, std::vector<uint8_t> bytes, bool deflated = false, std::string pass = {})
      : ZipEntry(std::move(entryName), std::move(bytes), deflated, std::move(pass)) {
    SetStamp();
  }

 private:
  void SetStamp() {
    time = 0x6A5C;
    date = 0x5A8C;
  }
};

// Encrypted entries open with a fixed header, so archives repeat too.
std::vector<uint8_t> BuildZip(const std::vector<ZipEntryPlan>& entries, const std::string& archiveComment = "");

std::vector<uint8_t> Bytes(const std::string& text);
// Deterministic, mildly compressible bytes.
std::vector<uint8_t> SampleData(size_t size, uint32_t seed);

}  // namespace qor::test
