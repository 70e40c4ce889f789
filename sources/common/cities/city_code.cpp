/*
 * Builds the text a weather source uses for a favourite city, with the format chosen by location
 * type. Types 0 and 5 use only the city's own fields, and 31 uses its id or its neighbour's. Types
 * 1 to 4 look the city up in the cities database and give "" when no record is found.
 */
#include "cities/city_code.h"

#include "cities/favorite_city.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"

#include <win/text.h>

namespace {

CString Format(const char16_t* format, auto... args) {
  WCHAR text[256];
  swprintf(text, 256, format, args...);
  return CString(text);
}

// The code number of the city (index 0x10009), or "" when it has none.
CString CodeNumber(const CFastDB* db, DWORD id) {
  const BYTE* record = db ? db->FastDbFind(CITYDB_CODE_NUMBERS_BY_CITY, &id, nullptr) : nullptr;
  return record ? Format(u"%u", FdbRecordDword(record, CODE_NUMBER_VALUE)) : CString();
}

}  // namespace

CString BuildCityCode(const CFavoriteCity* city, int locationType, const CFastDB* database) {
  if (!city || locationType == -1 || locationType == 32) return CString();
  const CFastDB* db = database ? database : GetCitiesDatabase();
  switch (locationType) {
    case 0: {
      // Latitude and longitude are scaled by 1/60, so a stored 2721 is written as 45.350.
      const double toDegrees = 1.0 / 60.0;
      return Format(u"%.3f|%.3f", city->Latitude * toDegrees, city->Longitude * toDegrees);
    }
    case 1:
    case 2: {
      if (!db) return CString();
      const DWORD id = city->id;
      FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, CITYDB_COL_AIRPORT_CITY, &id};
      DWORD first = 0;
      const DWORD count = db->FastDbSearch(CITYDB_AIRPORTS_BY_CITY, &key, 1, &first);
      if (count == 0) return CString();
      // The search gives the first matching row and the number of matches, so first + count - 1 is
      // the city's last airport: first 10 and count 3 reads row 12.
      const BYTE* airport = db->FastDbGetRecord(CITYDB_AIRPORTS_BY_CITY, first + count - 1);
      return CString(db->GetRecordString(airport, locationType == 1 ? AIRPORT_STATION_CODE : AIRPORT_CODE));
    }
    case 3:
      return CodeNumber(db, city->id);
    case 4: {
      const CString number = CodeNumber(db, city->id);
      return number.IsEmpty() ? number : city->ShortCountry + u"|" + number;
    }
    case 5:
      return city->ShortCountry + u"|" + city->ShortState + u"|" + city->GetDisplayName();
    case 31:
      // Cities from CITYDB_FIRST_CUSTOM_CITY on use their neighbour's number; %05u pads it, so 42
      // becomes "00042".
      return Format(u"%05u", city->id >= CITYDB_FIRST_CUSTOM_CITY ? city->NeighbourID : city->id);
    default:
      return CString();
  }
}
