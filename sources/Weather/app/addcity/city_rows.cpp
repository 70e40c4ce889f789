/*
 * Builds the text the city lists show beside a name, which is a country's short name with its
 * state's short name in brackets. It also reads a city row's name and id.
 */
#include "addcity/city_rows.h"

#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"

#include <win/text.h>

CString CountryAndStateText(const CFastDB* database, DWORD countryId, DWORD stateId) {
  if (!database) return CString();
  const BYTE* country = database->FastDbFind(CITYDB_TABLE_COUNTRIES, &countryId, nullptr);
  // A state id of 0 looks up no state, so only the country's short name shows.
  const BYTE* state = stateId ? database->FastDbFind(CITYDB_TABLE_STATES, &stateId, nullptr) : nullptr;
  CString text = database->GetRecordString(country, COUNTRY_SHORT_NAME);
  const LPCWSTR shortState = database->GetRecordString(state, STATE_SHORT_NAME);
  // The bracketed state is added only when its short name has text.
  if (*shortState) text += CString(u" (") + shortState + u")";
  return text;
}

CString CityCountryAndStateText(const CFastDB* database, const BYTE* city) {
  if (!database || !city) return CString();
  return CountryAndStateText(database, FdbRecordDword(city, CITY_COUNTRY), FdbRecordDword(city, CITY_STATE));
}

CString CCityRecordRows::GetRowText(DWORD row) const {
  const BYTE* city = CityAt(row);
  return city ? CString(m_database->GetRecordString(city, CITY_NAME)) : CString();
}

DWORD CCityRecordRows::CityIdAt(DWORD row) const {
  const BYTE* city = CityAt(row);
  // A row with no city gives id 0, which the nearby-city dialog treats as no choice.
  return city ? FdbRecordDword(city, CITY_ID) : 0;
}
