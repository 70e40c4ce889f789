// What the by-airport page lists: every airport of the database by its code, narrowed to the
// codes that begin with the typed text. The airports-by-code index and the code-sorted array
// share their order, so a range of the index is a range of the array.
#pragma once

#include "citydb/fast_db.h"

#include <win/cstring.h>

#include <memory>

class CQorCity;

class CAirportSearch {
 public:
  explicit CAirportSearch(const CFastDB* database) : m_database(database), m_airports(database) {}

  // Runs the search for the text (null = empty); returns the row count.
  DWORD Search(LPCWSTR text);
  DWORD GetRowCount() const { return m_count; }
  // The airport of a row, null beyond the list.
  const BYTE* AirportAt(DWORD row) const;
  // The airport's city record, null when it has none.
  const BYTE* CityOf(const BYTE* airport) const;
  // Column 0 the code; column 1 the city with its country and state.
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
};
