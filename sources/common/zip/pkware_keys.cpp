/*
 * Steps the three cipher keys: key0 and key2 are CRC-32 registers advanced one byte through zlib's
 * table, and key1 mixes in key0's low byte.
 */
#include "zip/pkware_keys.h"

#include <zlib.h>

namespace qor::zip {
namespace {

DWORD CrcStep(DWORD crc, BYTE byte) {
  static const z_crc_t* table = get_crc_table();
  return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

void CPkwareKeys::Init(const char* password) {
  m_key0 = 0x12345678u;
  m_key1 = 0x23456789u;
  m_key2 = 0x34567890u;
  // Password bytes step the keys just as plain bytes do.
  for (const char* p = password; p && *p; ++p) Update(static_cast<BYTE>(*p));
}

void CPkwareKeys::Update(BYTE plain) {
  m_key0 = CrcStep(m_key0, plain);
  m_key1 = (m_key1 + (m_key0 & 0xFF)) * 134775813u + 1;
  m_key2 = CrcStep(m_key2, static_cast<BYTE>(m_key1 >> 24));
}

}  // namespace qor::zip
