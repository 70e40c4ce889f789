/*
 * Moves one city between the fields of CQorCity and a registry key named by FormatUInt of its
 * identifier, below a parent key. Each read and each write happens only while the city mutex is
 * held. FillCityFromDatabase instead builds a city from the cities database, joining its city
 * record with the state and country records it points to.
 */
#include "cities/qor_city.h"

#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"
#include "text/text_helpers.h"
#include "time/time_helpers.h"

#include <win/kernel.h>
#include <win/text.h>

#include <cstring>

CQorCity::CQorCity()
    : OnMap(FALSE), id(0), StateID(0), CountryID(0), Latitude(0), Longitude(0), TimezoneID(0), Timezone{},
      NeighbourID(0) {}

CQorCity::~CQorCity() = default;

BOOL CQorCity::Save(HKEY parent) {
  // Identifier 0 never gets a key, so such a city cannot be saved.
  if (!parent || id == 0) return FALSE;
  CMutexLock lock(QOR_CITY_MUTEX);
  if (!lock.IsHeld()) return FALSE;
  // Unlike Load, the key is opened with both flags TRUE. A key that cannot be obtained makes Save
  // fail before any value is written.
  CVORegistry key(parent, FormatUInt(id), TRUE, TRUE, 0xF003F);
  if (!key.GetKey()) return FALSE;
  key.SetDWORD(u"OnMap", OnMap ? 1 : 0);
  key.SetDWORD(u"StateID", StateID);
  key.SetDWORD(u"CountryID", CountryID);
  key.SetString(u"Name", Name);
  // Signed minutes are stored as their 32-bit pattern and cast back in Load. For example, -30
  // becomes 0xFFFFFFE2 and reads back as -30.
  key.SetDWORD(u"Latitude", static_cast<DWORD>(Latitude));
  key.SetDWORD(u"Longitude", static_cast<DWORD>(Longitude));
  key.SetDWORD(u"TimezoneID", TimezoneID);
  // The raw 172-byte structure is stored. Load takes it back only when the stored size matches
  // exactly.
  key.SetBinary(u"Timezone", &Timezone, sizeof(Timezone));
  key.SetString(u"Country", Country);
  key.SetString(u"ShortCountry", ShortCountry);
  key.SetString(u"State", State);
  key.SetString(u"ShortState", ShortState);
  key.SetString(u"DialCode", DialCode);
  key.SetDWORD(u"NeighbourID", NeighbourID);
  return TRUE;
}

BOOL CQorCity::Load(HKEY parent, DWORD cityId) {
  if (!parent || cityId == 0) return FALSE;
  CMutexLock lock(QOR_CITY_MUTEX);
  if (!lock.IsHeld()) return FALSE;
  // Opened without creating it: reading a city that is not there must not make its key.
  CVORegistry key(parent, FormatUInt(cityId), FALSE, FALSE, 0xF003F);
  // The identifier is set before any value is read, so a city with a missing key still carries the
  // identifier it was asked for.
  id = cityId;
  OnMap = key.GetDWORD(u"OnMap", 0) != 0;
  StateID = key.GetDWORD(u"StateID", 0);
  CountryID = key.GetDWORD(u"CountryID", 0);
  Name = key.GetString(u"Name", u"");
  Latitude = static_cast<LONG>(key.GetDWORD(u"Latitude", 0));
  Longitude = static_cast<LONG>(key.GetDWORD(u"Longitude", 0));
  TimezoneID = key.GetDWORD(u"TimezoneID", 0);
  // A missing time zone, or one of another size, leaves the whole block zeroed rather than holding
  // the previous city's zone.
  std::memset(&Timezone, 0, sizeof(Timezone));
  DWORD size = 0;
  // The first call only asks for the size, and the second reads the value only when the size
  // matches.
  if (key.GetBinary(u"Timezone", nullptr, &size) && size == sizeof(Timezone)) key.GetBinary(u"Timezone", &Timezone, &size);
  Country = key.GetString(u"Country", u"");
  ShortCountry = key.GetString(u"ShortCountry", u"");
  State = key.GetString(u"State", u"");
  ShortState = key.GetString(u"ShortState", u"");
  DialCode = key.GetString(u"DialCode", u"");
  NeighbourID = key.GetDWORD(u"NeighbourID", 0);
  return TRUE;
}

void CQorCity::GetLocalTime(SYSTEMTIME* local, const SYSTEMTIME* utc) const {
  if (!local) return;
  SYSTEMTIME now;
  // Without a UTC time, the current system time is converted.
  if (!utc) {
    GetSystemTime(&now);
    utc = &now;
  }
  *local = UtcToZoneLocalTime(Timezone, *utc);
}

BOOL FillCityFromDatabase(const CFastDB* database, DWORD cityId, CQorCity* city) {
  if (cityId == 0 || !city || !database) return FALSE;
  // The cities table is searched through its default index, which the schema check requires to be
  // cities by identifier.
  const BYTE* record = database->FastDbFind(CITYDB_TABLE_CITIES, &cityId, nullptr);
  if (!record) return FALSE;
  const DWORD stateId = FdbRecordDword(record, CITY_STATE);
  const DWORD countryId = FdbRecordDword(record, CITY_COUNTRY);
  // A missing state or country record does not fail the fill; the state or country names are then
  // left as they were.
  const BYTE* state = database->FastDbFind(CITYDB_TABLE_STATES, &stateId, nullptr);
  const BYTE* country = database->FastDbFind(CITYDB_TABLE_COUNTRIES, &countryId, nullptr);
  city->id = cityId;
  city->StateID = stateId;
  city->CountryID = countryId;
  city->Name = database->GetRecordString(record, CITY_NAME);
  city->Latitude = FdbRecordLong(record, CITY_LATITUDE);
  city->Longitude = FdbRecordLong(record, CITY_LONGITUDE);
  city->TimezoneID = FdbRecordDword(record, CITY_TIMEZONE);
  city->OnMap = FALSE;
  // The country's dial code and the city's area code are joined by one space; for example, "44"
  // and "20" give "44 20".
  city->DialCode = CString(database->GetRecordString(country, COUNTRY_DIAL_CODE)) + u" " +
                   database->GetRecordString(record, CITY_AREA_CODE);
  TIME_ZONE_INFORMATION zone;
  // The time zone is replaced only when the database has one for that identifier; otherwise the
  // city keeps its previous zone.
  if (database->FastDbGetTimeZone(city->TimezoneID, &zone)) city->Timezone = zone;
  if (state) {
    city->State = database->GetRecordString(state, STATE_NAME);
    city->ShortState = database->GetRecordString(state, STATE_SHORT_NAME);
  }
  if (country) {
    city->Country = database->GetRecordString(country, COUNTRY_NAME);
    city->ShortCountry = database->GetRecordString(country, COUNTRY_SHORT_NAME);
  }
  return TRUE;
}
