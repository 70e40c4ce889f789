// Bytes as the programs put them on the wire and into stored records: 32-bit numbers
// little-endian, texts as a 32-bit count of UTF-16 units followed by the units.
#pragma once

#include <win/types.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace qor::test {

inline std::vector<BYTE> WireInt(DWORD v) {
  return {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
}

inline std::vector<BYTE> WireText(const std::u16string& text) {
  std::vector<BYTE> bytes = WireInt(static_cast<DWORD>(text.size()));
  for (char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  return bytes;
}

inline std::vector<BYTE> JoinBytes(std::initializer_list<std::vector<BYTE>> parts) {
  std::vector<BYTE> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace qor::test
