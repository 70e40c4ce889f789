/*
 * Turns degree fixes into clamped minute points, then finds cities either by sorting the whole
 * cities table from the fix or by one linear scan for the closest record.
 */
#include "addcity/nearest_cities.h"

#include "citydb/cities_db_schema.h"

#include <cmath>

ARC_POINT ArcPointFromDegrees(double latitude, double longitude) {
  const auto toMinutes = [](double degrees, double limit) {
    if (!std::isfinite(degrees)) return LONG{0};
    // Latitude is clamped to ±90 and longitude to ±360 before scaling; NaN or infinity gives 0.
    // The cast truncates toward zero: 45.51 becomes 2730.6, then 2730, and -0.51 becomes -30.
    return static_cast<LONG>(std::fmax(-limit, std::fmin(limit, degrees)) * 60);
  };
  return ARC_POINT{toMinutes(latitude, 90), toMinutes(longitude, 360)};
}

DWORD CNearestCities::SortFrom(ARC_POINT fix) {
  SetDistanceReference(fix);
  m_rows = 0;
  // The reference is set even when the database has no table and no rows result.
  if (!m_database || m_database->GetTableCount() < 1) return 0;
  if (!m_cities.Fill(CITYDB_TABLE_CITIES, 0, m_database->FastDbGetCount(CITYDB_TABLE_CITIES), nullptr, 0)) return 0;
  SortByDistance(m_cities.GetRecords(), m_cities.GetCount(), fix);
  m_rows = m_cities.GetCount();
  return m_rows;
}

const BYTE* NearestCity(const CFastDB* database, ARC_POINT point) {
  if (!database || database->GetTableCount() < 1) return nullptr;
  const BYTE* nearest = nullptr;
  LONG best = 0;
  for (DWORD i = 0, count = database->FastDbGetCount(CITYDB_TABLE_CITIES); i < count; ++i) {
    const BYTE* city = database->FastDbGetRecord(CITYDB_TABLE_CITIES, i);
    if (!city) continue;
    const LONG distance = ArcDistance(city, point);
    // The first record seeds the best distance, and strict less-than keeps the first of equal
    // distances.
    if (!nearest || distance < best) {
      nearest = city;
      best = distance;
    }
  }
  return nearest;
}
