/*
 * Turns typed text into the by-name page's rows. Search stores the text and, when there is text,
 * finds through the names index the range of name entries that begin with it. With no text, the
 * rows are the custom cities followed by the cities-by-name index. Row text, the city record and
 * the filled city are all worked out from the row number and the state the last Search left, so
 * they follow that search until Search runs again.
 */
#include "addcity/city_name_search.h"

#include "addcity/city_rows.h"
#include "cities/cities_list.h"
#include "cities/qor_city.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "localizer/localizer.h"

#include <win/text.h>

void CopyCity(const CQorCity& from, CQorCity* to) {
  // A null target, or a copy onto itself, changes nothing.
  if (!to || to == &from) return;
  to->OnMap = from.OnMap;
  to->id = from.id;
  to->StateID = from.StateID;
  to->CountryID = from.CountryID;
  to->Latitude = from.Latitude;
  to->Longitude = from.Longitude;
  to->TimezoneID = from.TimezoneID;
  to->Timezone = from.Timezone;
  to->Name = from.Name;
  to->Country = from.Country;
  to->State = from.State;
  to->ShortCountry = from.ShortCountry;
  to->ShortState = from.ShortState;
  to->DialCode = from.DialCode;
  to->NeighbourID = from.NeighbourID;
}

int CCityNameSearch::GetCustomCount() const { return m_customCities ? m_customCities->GetCount() : 0; }

DWORD CCityNameSearch::Search(LPCWSTR text) {
  // Null is stored as empty, so every later test reads the one member.
  m_text = text ? text : u"";
  m_first = m_count = 0;
  if (!m_text.IsEmpty()) {
    if (m_database) {
      const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, static_cast<LPCWSTR>(m_text)};
      // m_first receives the first matching entry of the names index and m_count how many match;
      // with no database both stay 0.
      m_count = m_database->FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &m_first);
    }
    m_rowCount = m_count;
  } else {
    // With 3 custom cities and 2000 database cities there are 2003 rows, rows 0 to 2 being custom;
    // the cities table is counted only when the database has at least one table.
    m_rowCount = static_cast<DWORD>(GetCustomCount());
    if (m_database && m_database->GetTableCount() >= 1) m_rowCount += m_database->FastDbGetCount(CITYDB_TABLE_CITIES);
  }
  return m_rowCount;
}

bool CCityNameSearch::IsCustomRow(DWORD row) const {
  // With text, no row is custom, because the search results are database names only.
  return m_text.IsEmpty() && row < static_cast<DWORD>(GetCustomCount());
}

const BYTE* CCityNameSearch::CityRecordAt(DWORD row) const {
  if (!m_database || row >= m_rowCount) return nullptr;
  if (!m_text.IsEmpty()) {
    // A names-index entry refers to its city by id, and the city record is looked up from that id.
    const BYTE* entry = m_database->FastDbGetRecord(CITYDB_CITY_NAMES_BY_TEXT, m_first + row);
    if (!entry) return nullptr;
    DWORD cityId = FdbRecordDword(entry, CITY_NAME_CITY);
    return m_database->FastDbFind(CITYDB_TABLE_CITIES, &cityId, nullptr);
  }
  const DWORD custom = static_cast<DWORD>(GetCustomCount());
  if (row < custom) return nullptr;
  // Database rows follow the custom ones, so with 3 custom cities row 5 is entry 2 of the
  // cities-by-name index.
  return m_database->FastDbGetRecord(CITYDB_CITIES_BY_NAME, row - custom);
}

CString CCityNameSearch::GetRowText(DWORD row, int column) const {
  if (row >= m_rowCount || column < 0 || column > 1) return CString();
  if (IsCustomRow(row)) {
    const CQorCity* city = m_customCities->GetAt(static_cast<int>(row));
    if (!city) return CString();
    if (column == 1) return CountryAndStateText(m_database, city->CountryID, city->StateID);
    CString text;
    // A custom city shows as the translated word "Custom", a colon and its name.
    text.Format(u"%s: %s", static_cast<LPCWSTR>(LocalizeText(u"Custom")), static_cast<LPCWSTR>(city->Name));
    return text;
  }
  const BYTE* city = CityRecordAt(row);
  if (!city) return CString();
  if (column == 1) return CityCountryAndStateText(m_database, city);
  const LPCWSTR cityName = m_database->GetRecordString(city, CITY_NAME);
  if (m_text.IsEmpty()) return cityName;
  const BYTE* entry = m_database->FastDbGetRecord(CITYDB_CITY_NAMES_BY_TEXT, m_first + row);
  const LPCWSTR entryName = m_database->GetRecordString(entry, CITY_NAME_TEXT);
  // A city found by another name shows that name with its main name in brackets; when the two
  // names are the same, the name shows once.
  if (wcscmp(entryName, cityName) == 0) return cityName;
  CString text;
  text.Format(u"%s (%s)", entryName, cityName);
  return text;
}

BOOL CCityNameSearch::FillCity(DWORD row, CQorCity* city) const {
  if (!city || row >= m_rowCount) return FALSE;
  if (IsCustomRow(row)) {
    const CQorCity* custom = m_customCities->GetAt(static_cast<int>(row));
    if (!custom) return FALSE;
    CopyCity(*custom, city);
    return TRUE;
  }
  const BYTE* record = CityRecordAt(row);
  if (!record) return FALSE;
  // The city is filled by its id from the database, not copied from the record.
  return FillCityFromDatabase(m_database, FdbRecordDword(record, CITY_ID), city);
}
