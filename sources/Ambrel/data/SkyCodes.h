// Sky condition codes: providers store 0-16; 17-30 are the night forms of the hours 0 to 5.
#pragma once

#include <win/types.h>

namespace qor::ambrel {

inline constexpr INT32 kLastDaySkyCode = 16;
inline constexpr INT32 kLastSkyCode = 30;

// The night form of a day code: 1 -> 17, 2-5 -> code + 15, 7-16 -> code + 14; 0, 6 and codes
// above 16 stay as they are.
inline constexpr INT32 NightSkyCode(INT32 code) {
  if (code == 1) return 17;
  if (code >= 2 && code <= 5) return code + 15;
  if (code >= 7 && code <= kLastDaySkyCode) return code + 14;
  return code;
}

inline constexpr bool IsNightHour(INT32 hour) { return hour >= 0 && hour <= 5; }

}  // namespace qor::ambrel
