/*
 * Maps DWML names to their table positions, case-insensitively, and derives one condition code per
 * period. The code comes from the cloud amount and from the weather slots whose coverage is not
 * "none".
 */
#include "NdfdTables.h"

#include <strings.h>

#include <initializer_list>

namespace {

INT32 IndexOf(const char* name, std::initializer_list<const char*> names) {
  // A missing name and an unknown name both give -1.
  if (name == nullptr) return -1;
  INT32 index = 0;
  for (const char* candidate : names) {
    if (strcasecmp(name, candidate) == 0) return index;
    ++index;
  }
  return -1;
}

// A slot counts for a type when it is filled, its coverage is not "none" and the type matches.
const NDFD_WEATHER_SLOT* FirstCounting(const NDFD_PERIOD& period, INT32 type) {
  for (const NDFD_WEATHER_SLOT& slot : period.weather)
    if (slot.present == 1 && slot.coverage != 0 && slot.type == type) return &slot;
  return nullptr;
}

bool HasAny(const NDFD_PERIOD& period, std::initializer_list<INT32> types) {
  for (INT32 type : types)
    if (FirstCounting(period, type)) return true;
  return false;
}

INT32 IntensityOf(const NDFD_PERIOD& period, INT32 type) {
  const NDFD_WEATHER_SLOT* slot = FirstCounting(period, type);
  return slot ? slot->intensity : 0;
}

// The intensity of the first type in the list that has a counting slot; 0 when none has.
INT32 FirstIntensity(const NDFD_PERIOD& period, std::initializer_list<INT32> types) {
  // The order of the list decides which intensity counts. For example, with both snow and snow
  // showers present, the intensity of snow is the one used.
  for (INT32 type : types)
    if (FirstCounting(period, type)) return IntensityOf(period, type);
  return 0;
}

}  // namespace

INT32 NdfdTemperatureUnit(const char* name) { return IndexOf(name, {"celsius", "fahrenheit"}); }

INT32 NdfdWindSpeedUnit(const char* name) { return IndexOf(name, {"knots", "m/sec", "km/hr", "m/hr"}); }

INT32 NdfdCoverage(const char* name) {
  return IndexOf(name, {"none", "slight chance", "occasional", "scattered", "areas", "chance", "definitely",
                        "numerous", "widespread", "likely", "isolated", "patchy"});
}

INT32 NdfdIntensity(const char* name) { return IndexOf(name, {"none", "very light", "light", "moderate", "heavy"}); }

INT32 NdfdWeatherType(const char* name) {
  return IndexOf(name, {"none", "freezing drizzle", "thunderstorms", "freezing rain", "drizzle", "snow showers",
                        "fog", "blowing snow", "haze", "blowing dust", "blowing sand", "rain showers",
                        "ice crystals", "ice pellets", "volcanic ash", "frost", "water spouts", "rain",
                        "freezing fog", "hail", "ice fog", "snow", "freezing spray", "smoke"});
}

INT32 NdfdConditionCode(const NDFD_PERIOD& period) {
  const INT32 cloud = period.cloudAmount;
  // The classes are: below 7 is 0, 7-31 is 1, 32-69 is 2, 70-94 is 3, and 95 and above is 4.
  const int cloudClass = cloud < 7 ? 0 : cloud < 32 ? 1 : cloud < 70 ? 2 : cloud < 95 ? 3 : 4;
  // Nearly clear skies return early, whatever weather is listed.
  if (cloudClass == 0) return 2;
  if (HasAny(period, {kNdfdSmoke, kNdfdBlowingDust, kNdfdBlowingSand, kNdfdVolcanicAsh})) return 6;

  const bool rain = HasAny(period, {kNdfdFreezingDrizzle, kNdfdFreezingRain, kNdfdDrizzle, kNdfdRainShowers, kNdfdRain});
  const bool snow = HasAny(period, {kNdfdSnow, kNdfdBlowingSnow, kNdfdSnowShowers});
  const bool ice = HasAny(period, {kNdfdIceCrystals, kNdfdIcePellets, kNdfdHail, kNdfdIceFog});
  // With no precipitation, the cloud class alone decides: for example, a cloud amount of 50 is
  // class 2 and gives 3, and 80 is class 3 and gives 4.
  if (!rain && !snow && !ice) return cloudClass <= 2 ? 3 : cloudClass == 3 ? 4 : 5;
  // Rain together with snow gives 9 even if ice is also present. Ice without both of them gives
  // 12.
  if (rain && snow) return 9;
  if (ice) return 12;
  if (!rain) {
    if (cloudClass < 3) return 16;
    // An intensity index above 2 means "moderate" or "heavy".
    return FirstIntensity(period, {kNdfdSnow, kNdfdBlowingSnow, kNdfdSnowShowers}) > 2 ? 11 : 10;
  }
  // Thunderstorms are considered only when rain is present. For example, a cloud amount of 80 with
  // moderate rain and no thunderstorms gives 8.
  if (FirstCounting(period, kNdfdThunderstorms)) return cloudClass < 3 ? 15 : 13;
  if (cloudClass < 3) return 14;
  return FirstIntensity(period, {kNdfdRain, kNdfdRainShowers}) > 2 ? 8 : 7;
}
