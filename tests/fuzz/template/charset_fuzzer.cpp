// Fuzz target: any character-set description. The run routines, which read a set once, must
// decide every byte as MatchCharSet's step-by-step walk does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "template/TextScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;
  std::string set(reinterpret_cast<const char*>(data), size);  // cut at any NUL inside
  for (int c = 1; c < 256; ++c) {
    const char text[2] = {static_cast<char>(c), '\0'};
    const int expected = MatchCharSet(text[0], set.c_str());
    if (expected != 0 && expected != 1) std::abort();
    if (CountCharSet(text, 1, set.c_str()) != expected) std::abort();
    const char* cursor = text;
    int count = 1;
    if (SkipCharSet(&cursor, &count, set.c_str(), nullptr, 0) != expected) std::abort();
    if (count != 1 - expected) std::abort();
  }
  return 0;
}
