/*
 * Searches the state's index, or the country's when there is no state, for records equal to the
 * city's id, and fills the rows from the matched range. With a position, the rows are ordered by
 * distance and cut to MAX_NEARBY_CITIES; without one, all of them are sorted by name.
 */
#include "addcity/nearby_cities.h"

#include "addcity/city_distance.h"
#include "cities/qor_city.h"
#include "citydb/cities_db_schema.h"

#include <algorithm>

DWORD CNearbyCities::Collect(const CQorCity& city) {
  m_rows = 0;
  if (!m_database) return 0;
  // A state id of zero counts as no state.
  DWORD value = city.StateID ? city.StateID : city.CountryID;
  const DWORD index = city.StateID ? CITYDB_CITIES_BY_STATE_NAME : CITYDB_CITIES_BY_COUNTRY_NAME;
  const FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, city.StateID ? CITYDB_COL_CITY_STATE : CITYDB_COL_CITY_COUNTRY, &value};
  DWORD first = 0;
  const DWORD count = m_database->FastDbSearch(index, &key, 1, &first);

  ARC_POINT reference{city.Latitude, city.Longitude};
  if (reference.longitude < 0) reference.longitude += 21600;
  SetDistanceReference(reference);
  // A failed fill leaves zero rows, and an empty search skips the fill entirely.
  if (count && !m_cities.Fill(index, first, count, nullptr, 0)) return 0;
  const BYTE** records = m_cities.GetRecords();
  const DWORD collected = count ? m_cities.GetCount() : 0;
  // A position of exactly 0,0 is treated as no position.
  if (reference.latitude != 0 || reference.longitude != 0) {
    SortByDistance(records, collected, reference);
    m_rows = std::min<DWORD>(collected, MAX_NEARBY_CITIES);
  } else {
    // A stable sort keeps index order among equal names.
    std::stable_sort(records, records + collected, [](const BYTE* a, const BYTE* b) { return CompareRecordNames(a, b) < 0; });
    m_rows = collected;
  }
  return m_rows;
}
