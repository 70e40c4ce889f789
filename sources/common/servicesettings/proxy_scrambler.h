// The scrambled form of the two proxy strings in the `Proxy` setting. Each string is a length
// word XORed with the first four key characters, then its UTF-16 bytes XORed with a key stream
// that runs on from one string into the next.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <initializer_list>
#include <vector>

namespace qor::ambrel {

class CProxyScrambler {
 public:
  CProxyScrambler(const BYTE* data, DWORD size) : m_data(data), m_size(size) {}

  // The next string; what was complete when the data ran out, empty when not even its length
  // word is there.
  CString ReadString();

  // The scrambled form of the strings, one after the other.
  static std::vector<BYTE> Scramble(std::initializer_list<LPCWSTR> strings);

 private:
  BYTE NextKeyByte();

  const BYTE* m_data;
  DWORD m_size;
  DWORD m_offset = 0;
  DWORD m_keyPosition = 0;
};

}  // namespace qor::ambrel
