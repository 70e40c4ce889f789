// Any bytes as a csv7 answer: at most 64 records, condition codes in range, no read past the
// answer (the buffer is not terminated, so a read beyond `size` is caught by the sanitizer).
#include "Csv7Reader.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> copy(new char[size ? size : 1]);
  for (size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
  const std::vector<PLUGIN_RECORD> records = ReadCsv7(copy.get(), size);
  if (records.size() > kCsv7MaxRecords) std::abort();
  for (const PLUGIN_RECORD& r : records)
    if (r.condition < 0 || r.condition > 16 || r.date < 0) std::abort();
  return 0;
}
