/*
 * Decodes the mirrors' binary forecast reply. DecodeForecaReply reads the header and every record
 * from a stream, undoes the XOR with the header's key, and hands both to CForecaReply. GetRecord
 * then unpacks single records on demand. ForecaConditionCode maps a record's group and intensity
 * to a sky code.
 */
#include "builtin/ForecaReply.h"

#include <new>

namespace {

// Reads a little-endian 16-bit field: bytes 0x10, 0x27 give 0x2710, which is 10000.
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

}  // namespace

void CForecaReply::Clear() {
  for (BYTE& b : m_header) b = 0;
  // Swapping with an empty vector frees the storage, not just the size.
  std::vector<BYTE>().swap(m_records);
}

FORECA_RECORD CForecaReply::GetRecord(DWORD index) const {
  const BYTE* r = m_records.data() + static_cast<size_t>(index) * kForecaRecordSize;
  FORECA_RECORD record;
  record.day = r[0];
  record.month = r[1];
  record.year = Word(r + 2);
  record.hour = r[4];
  record.intensity = r[5];
  record.group = r[6];
  record.pressureHigh = Word(r + 7);
  record.pressureLow = Word(r + 9);
  // These are read as signed bytes, so 0xFB gives -5.
  record.temperatureHigh = static_cast<signed char>(r[11]);
  record.temperatureLow = static_cast<signed char>(r[12]);
  record.windSpeedHigh = r[13];
  record.windSpeedLow = r[14];
  record.windOctant = r[15];
  record.humidityHigh = r[16];
  record.humidityLow = r[17];
  return record;
}

BOOL DecodeForecaReply(CForecaReply* reply, CStream* stream) {
  if (reply == nullptr) return FALSE;
  reply->Clear();
  if (stream == nullptr) return FALSE;
  stream->Seek(0);
  BYTE header[kForecaHeaderSize];
  if (!stream->Read(header, sizeof(header))) return FALSE;
  if (header[0] != kForecaReplyVersion || header[2] == 0) return FALSE;
  // The count is a byte, so this is at most 255 × 20 = 5100 bytes; a count of 3 needs 60.
  const DWORD bytes = header[2] * kForecaRecordSize;
  std::vector<BYTE> records;
  try {
    records.resize(bytes);
  } catch (const std::bad_alloc&) {
    return FALSE;
  }
  if (!stream->Read(records.data(), bytes)) return FALSE;
  // Only the record bytes are XORed with the key in header[1]; the header stays as read.
  for (BYTE& b : records) b ^= header[1];
  // The reply gets the header and records only after every read has succeeded, so a failure leaves
  // it as Clear left it.
  for (DWORD i = 0; i < kForecaHeaderSize; ++i) reply->m_header[i] = header[i];
  reply->m_records.swap(records);
  return TRUE;
}

INT32 ForecaConditionCode(int group, int intensity) {
  if (intensity < 0 || intensity > 3) return 0;
  switch (group) {
    case 4: return intensity == 0 ? 14 : 8;
    case 5: return intensity == 0 ? 14 : 7;
    case 6:
    case 7: {
      static constexpr INT32 kCodes[] = {16, 10, 10, 11};
      return kCodes[intensity];
    }
    case 8: return intensity == 0 ? 15 : 13;
    case 9:
    // For example, group 9 or 10 with intensity 2 gives 4.
    case 10: return 2 + intensity;
    default: return 0;  // 0-3 and 11 upwards
  }
}
