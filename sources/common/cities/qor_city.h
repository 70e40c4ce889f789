// One city: identity, position, time zone and names, stored as one registry key named with
// its identifier below a cities key. The main program, the Today item and the options program
// read and write the same keys under the "QorCity" mutex.
#pragma once

#include <win/cstring.h>
#include <win/registry.h>
#include <win/types.h>

class CFastDB;

// HKEY_CURRENT_USER key of the favourites and custom cities.
#define QOR_CITIES_KEY u"Software\\Qor Software House\\QOR Weather\\Cities"
// Guards each city's values.
#define QOR_CITY_MUTEX u"QorCity"

class CQorCity {
 public:
  CQorCity();
  virtual ~CQorCity();

  // Writes the city's values below the parent key; FALSE without a parent or for id 0.
  virtual BOOL Save(HKEY parent);
  // Reads the city; a missing key leaves the defaults and still succeeds. FALSE without a parent
  // or for id 0.
  virtual BOOL Load(HKEY parent, DWORD id);

  LPCWSTR GetName() const { return Name; }
  LPCWSTR GetShortCountry() const { return ShortCountry; }
  LPCWSTR GetShortState() const { return ShortState; }
  // The city's local time for a UTC time (now when none is given).
  void GetLocalTime(SYSTEMTIME* local, const SYSTEMTIME* utc = nullptr) const;

  BOOL OnMap;
  DWORD id;  // above 999,999,999: a custom city
  DWORD StateID;
  DWORD CountryID;
  LONG Latitude;   // minutes of arc, north positive
  LONG Longitude;  // minutes of arc, east positive
  DWORD TimezoneID;
  TIME_ZONE_INFORMATION Timezone;
  CString Name;
  CString Country;
  CString State;
  CString ShortCountry;
  CString ShortState;
  CString DialCode;
  DWORD NeighbourID;
};

static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);

// Fills the city from the database record of that id; FALSE when the database has none.
BOOL FillCityFromDatabase(const CFastDB* database, DWORD id, CQorCity* city);
