/*
 * Answers the by-airport page's rows from the cities database. The airports are gathered once into
 * an array sorted with CompareRecordNames. Each search then marks a range of that array through
 * the airports-by-code index and appends, in one full pass, the other airports whose station code
 * starts with the text. Rows below m_count come from that range and later rows from m_byStation;
 * each row leads through its airport's city field to a city record, which gives the row text and
 * the city filled in.
 */
#include "addcity/airport_search.h"

#include "addcity/city_rows.h"
#include "cities/qor_city.h"
#include "citydb/cities_db_schema.h"

#include <algorithm>

// The airports table exists only when the database has more tables than its index; a null database
// has none.
bool CAirportSearch::HasAirports() const { return m_database && m_database->GetTableCount() > CITYDB_TABLE_AIRPORTS; }

void CAirportSearch::CollectAirports() {
  // The array does not change while the database stays open: collected and sorted once.
  if (m_collected || !HasAirports()) return;
  // If Fill fails, m_collected stays false, so the next Search tries to collect again.
  const DWORD count = m_database->FastDbGetCount(CITYDB_TABLE_AIRPORTS);
  if (!m_airports.Fill(CITYDB_TABLE_AIRPORTS, 0, count, nullptr, 0)) return;
  const BYTE** records = m_airports.GetRecords();
  // The range the code index returns is used as indices into this array, so the array's sorted
  // order must agree with the index's order; the stable sort keeps equal names in table order.
  std::stable_sort(records, records + m_airports.GetCount(),
                   [](const BYTE* a, const BYTE* b) { return CompareRecordNames(a, b) < 0; });
  m_collected = true;
}

DWORD CAirportSearch::Search(LPCWSTR text) {
  // Cleared first, so a search on a database without airports leaves zero rows.
  m_first = m_count = 0;
  m_byStation.clear();
  CollectAirports();
  if (!HasAirports()) return 0;
  if (text && *text) {
    const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_AIRPORT_CODE, text};
    // FastDbSearch sets m_first to the first matching index entry and returns how many entries
    // match, 0 when none do.
    m_count = m_database->FastDbSearch(CITYDB_AIRPORTS_BY_CODE, &key, 1, &m_first);
    // The station codes have no index: the airports are looked through in their code order.
    const int length = static_cast<int>(wcslen(text));
    // For example, with m_first 10 and m_count 2, indices 10 and 11 are skipped because they are
    // already rows 0 and 1, and station-code matches become rows 2 onward; the comparison ignores
    // case.
    for (DWORD i = 0; i < m_airports.GetCount(); ++i) {
      const BYTE* airport = m_airports.GetAt(i);
      if (i >= m_first && i < m_first + m_count) continue;  // found by its code already
      const CString station = m_database->GetRecordString(airport, AIRPORT_STATION_CODE);
      if (station.GetLength() >= length && _wcsnicmp(station, text, length) == 0) m_byStation.push_back(airport);
    }
  } else {
    // Empty text lists every airport, and the rows are the array indices from 0.
    m_count = m_airports.GetCount();
  }
  return GetRowCount();
}

const BYTE* CAirportSearch::AirportAt(DWORD row) const {
  // With m_first 10 and m_count 2, row 1 is array entry 11 and row 3 is m_byStation[1].
  if (row < m_count) return m_airports.GetAt(m_first + row);
  row -= m_count;
  return row < m_byStation.size() ? m_byStation[row] : nullptr;
}

const BYTE* CAirportSearch::CityOf(const BYTE* airport) const {
  if (!airport || !m_database) return nullptr;
  // A city field of 0 means the airport has no city.
  DWORD cityId = FdbRecordDword(airport, AIRPORT_CITY);
  return cityId ? m_database->FastDbFind(CITYDB_TABLE_CITIES, &cityId, nullptr) : nullptr;
}

CString CAirportSearch::GetRowText(DWORD row, int column) const {
  const BYTE* airport = AirportAt(row);
  if (!airport) return CString();
  // Column 0 shows the code the row was found by: the airport code inside the code range, the
  // station code after it.
  if (column == 0) return m_database->GetRecordString(airport, row < m_count ? AIRPORT_CODE : AIRPORT_STATION_CODE);
  if (column != 1) return CString();
  const BYTE* city = CityOf(airport);
  if (!city) return CString();
  CString text = m_database->GetRecordString(city, CITY_NAME);
  DWORD countryId = FdbRecordDword(city, CITY_COUNTRY);
  // The country and state are appended only when the city's country record is found.
  if (m_database->FastDbFind(CITYDB_TABLE_COUNTRIES, &countryId, nullptr))
    text += CString(u", ") + CityCountryAndStateText(m_database, city);
  return text;
}

BOOL CAirportSearch::FillCity(DWORD row, CQorCity* city) const {
  const BYTE* record = CityOf(AirportAt(row));
  if (!record || !city) return FALSE;
  return FillCityFromDatabase(m_database, FdbRecordDword(record, CITY_ID), city);
}
