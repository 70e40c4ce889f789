// What the by-name page lists: with no text, the custom cities and then every database city by
// name; with a text, every name a city is found by that begins with it. Rows are worked out on
// demand from the index range, so a keystroke costs one search whatever the database's size.
#pragma once

#include <win/cstring.h>

class CFastDB;
class CCitiesList;
class CQorCity;

class CCityNameSearch {
 public:
  // Either may be null: no database lists only the custom cities, no list only the database.
  CCityNameSearch(const CFastDB* database, const CCitiesList* customCities)
      : m_database(database), m_customCities(customCities) {}

  // Runs the search for the text (null = empty) and returns the row count.
  DWORD Search(LPCWSTR text);
  DWORD GetRowCount() const { return m_rowCount; }
  const CString& GetText() const { return m_text; }

  // Column 0 the name, column 1 the country and state; "" for a row or column out of range.
  CString GetRowText(DWORD row, int column) const;
  // A custom city's row (only while the text is empty).
  bool IsCustomRow(DWORD row) const;
  int GetCustomCount() const;
  // The city of a row: a custom city is copied whole, a database city filled from the database.
  // FALSE when the row names no city.
  BOOL FillCity(DWORD row, CQorCity* city) const;
  // The database city record of a row, null for custom rows and rows out of range.
  const BYTE* CityRecordAt(DWORD row) const;

 private:
  const CFastDB* m_database;
  const CCitiesList* m_customCities;
  CString m_text;
  DWORD m_first = 0;
  DWORD m_count = 0;
  DWORD m_rowCount = 0;
};

// Copies every field of one city into another (the time-zone block and the neighbour included).
void CopyCity(const CQorCity& from, CQorCity* to);
