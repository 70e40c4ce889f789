// What the by-airport page lists: every airport of the database by its code, narrowed to the
// airports whose code begins with the typed text, then those whose weather station (ICAO) code
// does: an airport with both is found by either. The airports-by-code index and the code-sorted
// array share their order, so a range of the index is a range of the array.
#pragma once

#include "citydb/fast_db.h"

#include <win/cstring.h>

#include <memory>
#include <vector>

class CQorCity;

class CAirportSearch {
 public:
  explicit CAirportSearch(const CFastDB* database) : m_database(database), m_airports(database) {}

  // Runs the search for the text (null = empty); returns the row count.
  DWORD Search(LPCWSTR text);
  DWORD GetRowCount() const { return m_count + static_cast<DWORD>(m_byStation.size()); }
  // The airport of a row, null beyond the list.
  const BYTE* AirportAt(DWORD row) const;
  // The airport's city record, null when it has none.
  const BYTE* CityOf(const BYTE* airport) const;
  // Column 0 the code the row was found by; column 1 the city with its country and state.
  CString GetRowText(DWORD row, int column) const;
  // Fills the city of the row's airport from the database; FALSE when there is none.
  BOOL FillCity(DWORD row, CQorCity* city) const;

 private:
  bool HasAirports() const;
  void CollectAirports();

  const CFastDB* m_database;
  CFastDBExternalFilter m_airports;
  bool m_collected = false;
  DWORD m_first = 0;
  DWORD m_count = 0;
  // Rows from m_count on: airports found by their station code alone.
  std::vector<const BYTE*> m_byStation;
};
