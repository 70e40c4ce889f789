// The compact binary forecast that the mirrors answer: a 6-byte header (version, XOR key, record
// count) and 20-byte records, every record byte XORed with the key.
#pragma once

#include "streams/stream.h"

#include <win/types.h>

#include <vector>

// One decoded record, fields as the mirrors send them.
struct FORECA_RECORD {
  BYTE day;
  BYTE month;
  WORD year;
  BYTE hour;
  BYTE intensity;  // precipitation, 0-3
  BYTE group;      // weather group
  WORD pressureHigh;
  WORD pressureLow;
  INT32 temperatureHigh;  // signed; kForecaMissingTemperature when missing
  INT32 temperatureLow;
  BYTE windSpeedHigh;
  BYTE windSpeedLow;
  BYTE windOctant;  // eighths of the compass, 0 north
  BYTE humidityHigh;
  BYTE humidityLow;
};

inline constexpr INT32 kForecaMissingTemperature = 127;
inline constexpr DWORD kForecaHeaderSize = 6;
inline constexpr DWORD kForecaRecordSize = 20;
inline constexpr BYTE kForecaReplyVersion = 1;

class CForecaReply {
 public:
  CForecaReply() = default;

  void Clear();
  DWORD GetCount() const { return static_cast<DWORD>(m_records.size() / kForecaRecordSize); }
  // The record at index (already XORed back); index must be below GetCount().
  FORECA_RECORD GetRecord(DWORD index) const;
  const BYTE* GetHeader() const { return m_header; }

 private:
  friend BOOL DecodeForecaReply(CForecaReply* reply, CStream* stream);

  BYTE m_header[kForecaHeaderSize] = {};
  std::vector<BYTE> m_records;
};

// Reads the whole reply from the start of the stream. On any failure (short header, another
// version, no records, records cut short, no memory) the reply is left empty and 0 returned.
BOOL DecodeForecaReply(CForecaReply* reply, CStream* stream);

// The sky condition code for a weather group and a precipitation intensity.
INT32 ForecaConditionCode(int group, int intensity);
