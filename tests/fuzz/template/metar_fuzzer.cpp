// Fuzz target: the aviation report decoder over arbitrary text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "template/MetarReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);  // the decoder reads up to a NUL
  MetarReport report;
  DecodeMetarReport(text.c_str(), &report);
  if ((report.flags & ~15) != 0) std::abort();
  if ((report.flags & kMetarHasCloud) && (report.cloudCover < 0 || report.cloudCover > 5)) std::abort();
  if ((report.flags & kMetarHasWind) && (report.windUnit < 0 || report.windUnit > 3)) std::abort();
  for (uint8_t b : report.phenomena) {
    if (b != 0 && (!MetarPhenomenonPresent(b) || b > 0x7F)) std::abort();
  }
  return 0;
}
