// Any bytes as an NDFD answer: the reader parses or refuses them, never reads out of bounds, and
// what it reads is a forecast the frame can use (periods within the layout, codes in range).
#include "DwmlReader.h"
#include "NdfdFeed.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  DWML_FORECAST forecast;
  if (ReadDwml(text.data(), &forecast) == DwmlResult::kRead) {
    if (forecast.periods.empty()) std::abort();
    for (const NDFD_PERIOD& period : forecast.periods) {
      const INT32 code = NdfdConditionCode(period);
      if (code < 0 || code > 16) std::abort();
    }
  }
  // The feed's whole reading step over the same bytes.
  std::vector<char> again(data, data + size);
  again.push_back('\0');
  std::vector<PLUGIN_RECORD> records;
  INT32 status = 0;
  NdfdFeed().ReadAnswer(again.data(), static_cast<DWORD>(size), &records, &status);
  return 0;
}
