/*
 * Keeps a process-wide reference point and ranks city records by their distance from it. The
 * distance is the larger of the latitude and longitude differences in arc minutes, with the
 * longitude difference taken the short way round. CompareByDistance reads the reference point on
 * every call, while SortByDistance takes its point as an argument. The split functions turn
 * degrees or signed arc minutes into unsigned degrees, minutes and a sign for display.
 */
#include "addcity/city_distance.h"

#include "citydb/cities_db_schema.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstdlib>

namespace {

// Written on the user-interface thread only; atomic so a reader elsewhere sees whole values.
std::atomic<LONG> g_referenceLatitude{0};
std::atomic<LONG> g_referenceLongitude{0};

const LONG kHalfTurn = 10800;  // 180 degrees in minutes
const LONG kFullTurn = 21600;

}  // namespace

void SetDistanceReference(ARC_POINT point) {
  g_referenceLatitude.store(point.latitude);
  g_referenceLongitude.store(point.longitude);
}

ARC_POINT GetDistanceReference() { return ARC_POINT{g_referenceLatitude.load(), g_referenceLongitude.load()}; }

LONG ArcDistance(const BYTE* city, ARC_POINT from) {
  // A null record ranks last, at the largest LONG.
  if (!city) return std::numeric_limits<LONG>::max();
  // Differences in 64 bits: a damaged record may hold any 32-bit value.
  const long long dlat = std::llabs(static_cast<long long>(FdbRecordLong(city, CITY_LATITUDE)) - from.latitude);
  long long dlon = std::llabs(static_cast<long long>(FdbRecordLong(city, CITY_LONGITUDE)) - from.longitude);
  // Longitudes 10700 and -10700 differ by 21400, which is over 10800, so the distance is 21600 -
  // 21400 = 200 minutes across the date line; the outer llabs covers differences beyond a full
  // turn.
  if (dlon > kHalfTurn) dlon = std::llabs(kFullTurn - dlon);
  // The 64-bit result is capped so it fits a LONG.
  return static_cast<LONG>(std::min<long long>(std::max(dlat, dlon), std::numeric_limits<LONG>::max()));
}

int CompareByDistance(const BYTE* a, const BYTE* b) {
  const ARC_POINT from = GetDistanceReference();
  const LONG da = ArcDistance(a, from);
  const LONG db = ArcDistance(b, from);
  return da < db ? -1 : da > db ? 1 : 0;
}

void SortByDistance(const BYTE** records, DWORD count, ARC_POINT from) {
  if (!records || count < 2) return;
  // The stable sort keeps cities at equal distance in the order they came in; both distances are
  // recomputed for every comparison.
  std::stable_sort(records, records + count,
                   [from](const BYTE* a, const BYTE* b) { return ArcDistance(a, from) < ArcDistance(b, from); });
}

DEGREES_MINUTES SplitDegrees(double degrees) {
  DEGREES_MINUTES out;
  // NaN or infinity gives 0 degrees, 0 minutes and no sign.
  if (!std::isfinite(degrees)) return out;
  out.negative = degrees < 0;
  // For example, -12.999 gives 12 degrees, 59 minutes (59.94 cut) and negative; the magnitude is
  // capped at 360, and the minutes are capped at 59.
  const double magnitude = std::min(std::fabs(degrees), 360.0);
  out.degrees = static_cast<UINT>(magnitude);
  out.minutes = std::min(static_cast<UINT>((magnitude - out.degrees) * 60), 59u);
  return out;
}

DEGREES_MINUTES SplitArcMinutes(LONG minutes) {
  DEGREES_MINUTES out;
  out.negative = minutes < 0;
  // Negating as unsigned avoids overflow at LONG's minimum; for example, -125 gives 2 degrees, 5
  // minutes and negative.
  const unsigned long magnitude = minutes < 0 ? 0ul - static_cast<unsigned long>(minutes) : static_cast<unsigned long>(minutes);
  out.degrees = static_cast<UINT>(magnitude / 60);
  out.minutes = static_cast<UINT>(magnitude % 60);
  return out;
}
