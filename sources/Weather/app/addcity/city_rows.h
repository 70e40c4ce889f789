// Texts that several Add City lists show for a database city.
#pragma once

#include "citydb/fast_db.h"

#include <win/cstring.h>

// The short country name, then " (" short state ")" when the state record has a short name.
CString CountryAndStateText(const CFastDB* database, DWORD countryId, DWORD stateId);
// The same for a city record of table 0.
CString CityCountryAndStateText(const CFastDB* database, const BYTE* city);

// A list of city records collected from the database, shown by name.
class CCityRecordRows {
 public:
  explicit CCityRecordRows(const CFastDB* database) : m_database(database), m_cities(database) {}

  DWORD GetRowCount() const { return m_rows; }
  // Null for rows beyond the list.
  const BYTE* CityAt(DWORD row) const { return row < m_rows ? m_cities.GetAt(row) : nullptr; }
  CString GetRowText(DWORD row) const;
  DWORD CityIdAt(DWORD row) const;

 protected:
  const CFastDB* m_database;
  CFastDBExternalFilter m_cities;
  DWORD m_rows = 0;
};
