// The NDFD answer's vocabularies (unit names, weather coverage, intensity and type) and the sky
// condition code of one forecast period.
#pragma once

#include <win/types.h>

struct NDFD_WEATHER_SLOT {
  INT32 present;    // 1 when filled
  INT32 coverage;   // index into the coverage names, -1 unknown
  INT32 intensity;  // index into the intensity names, -1 unknown
  INT32 type;       // index into the weather type names, -1 unknown
};

struct NDFD_PERIOD {
  INT32 date;  // year * 10000 + month * 100 + day
  INT32 hour;
  INT32 temperature;
  INT32 windSpeed;
  INT32 windDirection;  // degrees
  INT32 cloudAmount;    // percent
  INT32 humidity;       // percent
  NDFD_WEATHER_SLOT weather[4];
};

// Indexes of the names (compared without regard to case); -1 for a name not in the table or
// none at all.
INT32 NdfdTemperatureUnit(const char* name);
INT32 NdfdWindSpeedUnit(const char* name);
INT32 NdfdCoverage(const char* name);
INT32 NdfdIntensity(const char* name);
INT32 NdfdWeatherType(const char* name);

// Weather types the condition code looks at.
enum : INT32 {
  kNdfdFreezingDrizzle = 1, kNdfdThunderstorms = 2, kNdfdFreezingRain = 3, kNdfdDrizzle = 4,
  kNdfdSnowShowers = 5, kNdfdBlowingSnow = 7, kNdfdBlowingDust = 9, kNdfdBlowingSand = 10,
  kNdfdRainShowers = 11, kNdfdIceCrystals = 12, kNdfdIcePellets = 13, kNdfdVolcanicAsh = 14,
  kNdfdRain = 17, kNdfdHail = 19, kNdfdIceFog = 20, kNdfdSnow = 21, kNdfdSmoke = 23,
};

// The sky condition code of a period from its cloud amount and weather slots.
INT32 NdfdConditionCode(const NDFD_PERIOD& period);
