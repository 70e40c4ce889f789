// Decoding of aviation weather reports (METAR, and TAF text of the same group syntax) into the
// few facts a forecast item takes from them: wind, visibility, cloud cover, present weather.
#pragma once

#include <cstdint>

enum MetarFlag : int32_t {
  kMetarHasWind = 1,
  kMetarHasVisibility = 2,
  kMetarHasCloud = 4,
  kMetarHasWeather = 8,
};

enum MetarWindUnit : int32_t { kMetarKnots = 0, kMetarMetresPerSecond = 1, kMetarKph = 2, kMetarMph = 3 };

enum MetarCloudCover : int32_t {
  kMetarClear = 0,
  kMetarFew = 1,
  kMetarScattered = 2,
  kMetarBroken = 3,
  kMetarOvercast = 4,
  kMetarSkyObscured = 5,  // vertical visibility
};

// Index of a phenomenon in MetarReport::phenomena.
enum MetarPhenomenon : int {
  kMetarDZ, kMetarRA, kMetarSN, kMetarSG, kMetarIC, kMetarPL, kMetarGR, kMetarGS, kMetarBR,
  kMetarFG, kMetarFU, kMetarVA, kMetarDU, kMetarSA, kMetarHZ, kMetarPY, kMetarPO, kMetarSQ,
  kMetarFC, kMetarSS, kMetarDS, kMetarPhenomenonCount,
};

enum MetarIntensity : int { kMetarLight = 1, kMetarModerate = 2, kMetarHeavy = 3 };
constexpr int kMetarThunderstorm = 10;  // descriptor code of "TS"

struct MetarReport {
  int32_t flags;          // MetarFlag bits
  int32_t windUnit;       // MetarWindUnit
  int32_t windDirection;  // degrees as written; -1 for variable
  int32_t windSpeed;      // in windUnit
  int32_t gustSpeed;      // in windUnit; -1 without gust
  int32_t visibility;     // metres; -1 for 9999 and above
  int32_t cloudCover;     // the highest MetarCloudCover met
  // One byte per MetarPhenomenon: bit 0 present; bits 1-2 intensity; bits 3-6 descriptor. With a
  // descriptor the intensity bits stay 0.
  uint8_t phenomena[kMetarPhenomenonCount];
};

inline bool MetarPhenomenonPresent(uint8_t b) { return (b & 1) != 0; }
inline int MetarPhenomenonIntensity(uint8_t b) { return (b >> 1) & 3; }
inline int MetarPhenomenonDescriptor(uint8_t b) { return (b >> 3) & 15; }

// Fills *report from the report text (zeroed first). Always 1: what is not understood is skipped.
int DecodeMetarReport(const char* text, MetarReport* report);
