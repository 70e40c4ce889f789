// Builds compact binary forecasts for the tests: records in plain form, XORed with a key.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace foreca_test {

// The defaults make a usable record; 127 in a temperature stands for a missing one.
struct Record {
  int day = 1, month = 1, year = 2026, hour = 12;
  int intensity = 0, group = 9;
  int pressureHigh = 1015, pressureLow = 1010;
  int temperatureHigh = 20, temperatureLow = 10;
  int windHigh = 6, windLow = 2, octant = 2;
  int humidityHigh = 80, humidityLow = 60;
};

// A 6-byte header in the clear (version, key, count, three zero bytes), then 20 bytes per record;
// a count of -1 uses records.size(), and any other count lets the header disagree with the
// records.
inline std::string Reply(const std::vector<Record>& records, uint8_t key = 0x5A, int version = 1,
                         int count = -1) {
  std::string bytes;
  bytes += static_cast<char>(version);
  bytes += static_cast<char>(key);
  bytes += static_cast<char>(count < 0 ? static_cast<int>(records.size()) : count);
  bytes += std::string(3, '\0');
  for (const Record& r : records) {
    // Year and pressures are two bytes, low first (2026 = 0x07EA gives 0xEA, 0x07); temperatures
    // are one byte, so -5 is written as 0xFB.
    const int fields[] = {r.day, r.month, r.year & 0xFF, r.year >> 8, r.hour, r.intensity, r.group,
                          r.pressureHigh & 0xFF, r.pressureHigh >> 8, r.pressureLow & 0xFF, r.pressureLow >> 8,
                          r.temperatureHigh & 0xFF, r.temperatureLow & 0xFF, r.windHigh, r.windLow, r.octant,
                          r.humidityHigh, r.humidityLow, 0, 0};
    // Only record bytes are XORed with the key.
    for (int f : fields) bytes += static_cast<char>(static_cast<uint8_t>(f) ^ key);
  }
  return bytes;
}

}  // namespace foreca_test
