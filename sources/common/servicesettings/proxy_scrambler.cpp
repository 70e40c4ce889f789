/*
 * Writes and reads the scrambled proxy layout. Each string is a 4-byte little-endian count XORed
 * with LengthKey, then each UTF-16 unit as a low byte and then a high byte, each XORed with the
 * next key character. The key position carries on across strings within one reader or one Scramble
 * call, so strings must be read back in the order they were written.
 */
#include "servicesettings/proxy_scrambler.h"

#include <win/text.h>

namespace qor::ambrel {

namespace {

constexpr char kKey[] = "5C1A93E7_2B4D_4F60_A8C3_7D92E0B41F68";
// The position wraps one short of the key's length, so its last character is never used.
constexpr DWORD kKeyWrap = sizeof(kKey) - 2;
static_assert(sizeof(kKey) - 1 == 36);

// Packs the first four key characters little-endian, the same byte order used for the count word.
constexpr UINT32 LengthKey() {
  return static_cast<UINT32>(static_cast<BYTE>(kKey[0])) | (static_cast<UINT32>(static_cast<BYTE>(kKey[1])) << 8) |
         (static_cast<UINT32>(static_cast<BYTE>(kKey[2])) << 16) |
         (static_cast<UINT32>(static_cast<BYTE>(kKey[3])) << 24);
}

}  // namespace

BYTE CProxyScrambler::NextKeyByte() {
  const BYTE key = static_cast<BYTE>(kKey[m_keyPosition]);
  // The key holds 37 bytes with its terminator, so the wrap is 35: positions 0 to 34 are used, and
  // after 34 the position returns to 0.
  if (++m_keyPosition == kKeyWrap) m_keyPosition = 0;
  return key;
}

CString CProxyScrambler::ReadString() {
  CString text;
  if (m_data == nullptr || m_size - m_offset < 4) {
    // Moving to the end makes every later read return empty as well.
    m_offset = m_size;
    return text;
  }
  const BYTE* word = m_data + m_offset;
  const UINT32 count = (static_cast<UINT32>(word[0]) | (static_cast<UINT32>(word[1]) << 8) |
                        (static_cast<UINT32>(word[2]) << 16) | (static_cast<UINT32>(word[3]) << 24)) ^
                       LengthKey();
  m_offset += 4;
  // The count is not trusted: characters are taken only as far as the data goes.
  for (UINT32 i = 0; i < count && m_size - m_offset >= 2; ++i) {
    const BYTE low = m_data[m_offset++] ^ NextKeyByte();
    const BYTE high = m_data[m_offset++] ^ NextKeyByte();
    text.AppendChar(static_cast<WCHAR>(low | (high << 8)));
  }
  return text;
}

std::vector<BYTE> CProxyScrambler::Scramble(std::initializer_list<LPCWSTR> strings) {
  std::vector<BYTE> out;
  // A reader with no data is used only for its key stream, so writing and reading advance the key
  // in exactly the same way.
  CProxyScrambler keys(nullptr, 0);
  for (LPCWSTR text : strings) {
    // A null string is written as a count of 0 and no characters.
    const UINT32 count = static_cast<UINT32>(text != nullptr ? wcslen(text) : 0) ^ LengthKey();
    // For example, "ab" becomes 4 count bytes followed by 4 character bytes, 8 in all.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<BYTE>(count >> shift));
    for (size_t i = 0; text != nullptr && text[i] != 0; ++i) {
      out.push_back(static_cast<BYTE>(text[i]) ^ keys.NextKeyByte());
      out.push_back(static_cast<BYTE>(text[i] >> 8) ^ keys.NextKeyByte());
    }
  }
  return out;
}

}  // namespace qor::ambrel
