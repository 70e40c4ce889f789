#include "addcity/nearest_cities.h"

#include "citydb/cities_db_schema.h"

#include <cmath>

ARC_POINT ArcPointFromDegrees(double latitude, double longitude) {
  const auto toMinutes = [](double degrees, double limit) {
    if (!std::isfinite(degrees)) return LONG{0};
    return static_cast<LONG>(std::fmax(-limit, std::fmin(limit, degrees)) * 60);
  };
  return ARC_POINT{toMinutes(latitude, 90), toMinutes(longitude, 360)};
}

DWORD CNearestCities::SortFrom(ARC_POINT fix) {
  SetDistanceReference(fix);
  m_rows = 0;
  if (!m_database || m_database->GetTableCount() < 1) return 0;
  if (!m_cities.Fill(CITYDB_TABLE_CITIES, 0, m_database->FastDbGetCount(CITYDB_TABLE_CITIES), nullptr, 0)) return 0;
  SortByDistance(m_cities.GetRecords(), m_cities.GetCount(), fix);
  m_rows = m_cities.GetCount();
  return m_rows;
}
