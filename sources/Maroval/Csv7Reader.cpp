/*
 * Splits the text into lines at '\n', matches each line against twelve integer fields in a fixed
 * order, and turns each match into a PLUGIN_RECORD. The record gets a date number, the hour, the
 * temperature field divided by 10, wind, humidity, and a condition code from the precipitation
 * type and cloud cover. Lines that do not match are skipped, and reading stops once
 * kCsv7MaxRecords records are held.
 */
#include "Csv7Reader.h"

#include "providerframe/number_text.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr const char* kFieldNames[] = {"Y", "M", "D", "H", "C", "PRT", "PRC", "P", "T", "WF", "WD", "R"};
enum Field { kYear, kMonth, kDay, kHour, kCloud, kPrecipitationType, kPrecipitation, kPressure, kTemperature,
             kWindSpeed, kWindDirection, kHumidity, kFieldCount };

// Matches the line against the twelve "NAME=number" fields joined by ','. Blanks may stand
// before each number (as a scanf "%d" allows); whatever follows the last number is ignored.
bool ReadLine(const std::string& line, INT32 (&fields)[kFieldCount]) {
  const char* p = line.c_str();
  for (int i = 0; i < kFieldCount; ++i) {
    if (i > 0) {
      if (*p != ',') return false;
      ++p;
    }
    const size_t length = std::strlen(kFieldNames[i]);
    // The '=' test makes the name match exactly, so "PRT=" or "PRC=" is not taken where "P" is
    // expected.
    if (std::strncmp(p, kFieldNames[i], length) != 0 || p[length] != '=') return false;
    p += length + 1;
    if (!qor::plugin::ReadDecimal(p, &fields[i], &p)) return false;
  }
  return true;
}

// Example: year 1, month 2, day 3 gives 10000 + 200 + 3 = 10203; a year of 65537 wraps to 1
// through the 16-bit cast.
INT32 DateNumber(INT32 year, INT32 month, INT32 day) {
  // Each part is taken as 16 bits.
  return static_cast<INT32>(static_cast<uint16_t>(year)) * 10000 + static_cast<uint16_t>(month) * 100 +
         static_cast<uint16_t>(day);
}

}  // namespace

// Type 0 maps cloud 0, 1 to 32, 33 to 65 and 66 up to 2, 3, 4 and 5, and a negative cloud value to
// 0. Types 1 and 2 to 4 count a negative cloud value as below 33. For example, type 2 with cloud
// 50 gives 10. Any other type gives 0.
INT32 Csv7ConditionCode(INT32 precipitationType, INT32 cloudCover) {
  switch (precipitationType) {
    case 0:
      if (cloudCover == 0) return 2;
      if (cloudCover >= 1 && cloudCover <= 32) return 3;
      if (cloudCover >= 33 && cloudCover <= 65) return 4;
      if (cloudCover >= 66) return 5;
      return 0;
    case 1:
      return cloudCover < 33 ? 14 : cloudCover <= 65 ? 7 : 8;
    case 2:
    case 3:
    case 4:
      return cloudCover < 33 ? 16 : cloudCover <= 65 ? 10 : 11;
    default:
      return 0;
  }
}

std::vector<PLUGIN_RECORD> ReadCsv7(const char* text, size_t size) {
  std::vector<PLUGIN_RECORD> records;
  if (text == nullptr) return records;
  // strnlen bounds the scan by size, so a text with no zero byte is read up to exactly size bytes.
  const size_t length = strnlen(text, size);
  size_t start = 0;
  while (start <= length && records.size() < kCsv7MaxRecords) {
    // When start reaches length, zero bytes are searched, newline is null and the empty last piece
    // fails the match.
    const char* newline = static_cast<const char*>(std::memchr(text + start, '\n', length - start));
    const size_t end = newline ? static_cast<size_t>(newline - text) : length;
    INT32 fields[kFieldCount];
    // The copy ends the line with a zero byte, so parsing cannot run into the next line, and a
    // '\r' before '\n' lands in the ignored tail.
    if (ReadLine(std::string(text + start, end - start), fields)) {
      PLUGIN_RECORD record;
      record.date = DateNumber(fields[kYear], fields[kMonth], fields[kDay]);
      record.hour = fields[kHour];
      record.units = 0;
      // Integer division truncates toward zero: -25 becomes -2.
      record.temperature = fields[kTemperature] / 10;
      record.windSpeed = fields[kWindSpeed];
      record.windDirection = fields[kWindDirection];
      record.humidity = fields[kHumidity];
      record.condition = Csv7ConditionCode(fields[kPrecipitationType], fields[kCloud]);
      records.push_back(record);
    }
    if (newline == nullptr) break;
    start = end + 1;
  }
  return records;
}
