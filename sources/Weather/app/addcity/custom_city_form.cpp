/*
 * Holds the data and the checks behind the custom-city dialog. Zone, country and state lists are
 * built from the database, and each drop-list position maps back to the record it shows. Zones are
 * sorted by bias and kept in a vector parallel to their display texts. Countries and states are
 * rows of database indexes, so a position is the row number. Validate checks the dialog's entries
 * in a fixed order, reports the first failure with the control to focus, and on success converts
 * degrees and minutes into signed arc minutes on the city.
 */
#include "addcity/custom_city_form.h"

#include "addcity/add_city_ids.h"
#include "cities/qor_city.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "text/text_helpers.h"

#include <win/text.h>

#include <algorithm>
#include <cstdlib>

namespace {

// One unsigned decimal number, blanks around it allowed; values beyond any limit here read as
// too large rather than wrapping round.
bool ReadUnsigned(const CString& text, UINT* value) {
  // Digits add up in a 64-bit value clamped to 0xFFFFFFFF. An overlong number therefore reads as
  // 4294967295, which fails every range check, and never wraps to a small value.
  LPCWSTR p = text;
  while (*p == u' ' || *p == u'\t') ++p;
  if (*p < u'0' || *p > u'9') return false;
  unsigned long long v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) v = std::min<unsigned long long>(v * 10 + static_cast<unsigned>(*p - u'0'), 0xFFFFFFFFull);
  while (*p == u' ' || *p == u'\t') ++p;
  // Anything after the trailing blanks fails the read, so "4 5" is refused while " 45 " reads as
  // 45.
  if (*p) return false;
  *value = static_cast<UINT>(v);
  return true;
}

bool IsBlank(const CString& text) {
  for (LPCWSTR p = text; *p; ++p)
    if (*p != u' ' && *p != u'\t') return false;
  return true;
}

// A zone the database cannot describe counts as bias 0 and sorts among the UTC zones.
LONG ZoneBias(const CFastDB* database, const BYTE* zone) {
  TIME_ZONE_INFORMATION info;
  return database->FastDbGetTimeZone(FdbRecordDword(zone, TIMEZONE_ID), &info) ? info.Bias : 0;
}

// Returns FALSE so callers can refuse with a single return; the error is optional.
BOOL Refuse(CUSTOM_CITY_ERROR* error, LPCWSTR message, int control) {
  if (error) *error = CUSTOM_CITY_ERROR{message, control};
  return FALSE;
}

}  // namespace

// The sign shown is the opposite of the bias's sign. A bias of 300 gives "(GMT-05:00)", -330 gives
// "(GMT+05:30)", and 0 gives "(GMT+00:00)".
CString FormatTimezoneEntry(LONG bias, LPCWSTR name) {
  const long long magnitude = std::llabs(static_cast<long long>(bias));
  CString text;
  text.Format(u"(GMT%c%02u:%02u) %s", static_cast<int>(-static_cast<long long>(bias) < 0 ? u'-' : u'+'),
              static_cast<UINT>(magnitude / 60), static_cast<UINT>(magnitude % 60), name ? name : u"");
  return text;
}

void CCustomCityForm::FillTimezones() {
  m_timezones.clear();
  m_timezoneTexts.clear();
  // A database without a zone table leaves both lists empty rather than reading a missing table.
  if (!m_database || m_database->GetTableCount() <= CITYDB_TABLE_TIME_ZONES) return;
  const DWORD count = m_database->FastDbGetCount(CITYDB_TABLE_TIME_ZONES);
  for (DWORD i = 0; i < count; ++i)
    if (const BYTE* zone = m_database->FastDbGetRecord(CITYDB_TABLE_TIME_ZONES, i)) m_timezones.push_back(zone);
  std::vector<std::pair<LONG, const BYTE*>> sorted;
  for (const BYTE* zone : m_timezones) sorted.emplace_back(ZoneBias(m_database, zone), zone);
  // Larger bias first puts the westernmost zones at the top. The stable sort and the name
  // tie-break keep zones with equal bias in a fixed order.
  std::stable_sort(sorted.begin(), sorted.end(), [this](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return _wcsicmp(m_database->GetRecordString(a.second, TIMEZONE_NAME),
                    m_database->GetRecordString(b.second, TIMEZONE_NAME)) < 0;
  });
  // Rebuilt from the sorted pairs so m_timezones[i] is the record behind m_timezoneTexts[i].
  m_timezones.clear();
  for (const auto& [bias, zone] : sorted) {
    m_timezones.push_back(zone);
    m_timezoneTexts.push_back(FormatTimezoneEntry(bias, m_database->GetRecordString(zone, TIMEZONE_NAME)));
  }
}

// A zone that is not found gives 0, the same as the first zone; callers that must tell them apart
// check TimezoneIdAt afterwards.
int CCustomCityForm::TimezonePosition(DWORD timezoneId) const {
  for (size_t i = 0; i < m_timezones.size(); ++i)
    if (FdbRecordDword(m_timezones[i], TIMEZONE_ID) == timezoneId) return static_cast<int>(i);
  return 0;
}

DWORD CCustomCityForm::TimezoneIdAt(int position) const {
  if (position < 0 || static_cast<size_t>(position) >= m_timezones.size()) return 0;
  return FdbRecordDword(m_timezones[position], TIMEZONE_ID);
}

// A position is the row in the by-name index, which CountryAt relies on. An id not found, 0
// included, selects the first country.
int CCustomCityForm::FillCountries(DWORD countryId) {
  m_countryTexts.clear();
  int selected = -1;
  const DWORD count = m_database ? m_database->FastDbGetCount(CITYDB_COUNTRIES_BY_NAME) : 0;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* country = m_database->FastDbGetRecord(CITYDB_COUNTRIES_BY_NAME, i);
    if (selected < 0 && FdbRecordDword(country, COUNTRY_ID) == countryId) selected = static_cast<int>(i);
    m_countryTexts.push_back(m_database->GetRecordString(country, COUNTRY_NAME));
  }
  return selected < 0 ? 0 : selected;
}

const BYTE* CCustomCityForm::CountryAt(int position) const {
  if (position < 0 || static_cast<size_t>(position) >= m_countryTexts.size()) return nullptr;
  return m_database->FastDbGetRecord(CITYDB_COUNTRIES_BY_NAME, static_cast<DWORD>(position));
}

// Only the country with CITYDB_COUNTRY_UNITED_STATES gets states. Any other country, or no
// country, leaves m_stateCount at 0, so StateAt returns null and the city gets state 0.
int CCustomCityForm::FillStates(int countryPosition, DWORD stateId) {
  m_stateTexts.clear();
  m_stateFirst = m_stateCount = 0;
  const BYTE* country = CountryAt(countryPosition);
  DWORD countryId = country ? FdbRecordDword(country, COUNTRY_ID) : 0;
  if (countryId != CITYDB_COUNTRY_UNITED_STATES) return -1;
  const FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, CITYDB_COL_STATE_COUNTRY, &countryId};
  m_stateCount = m_database->FastDbSearch(CITYDB_STATES_BY_COUNTRY_NAME, &key, 1, &m_stateFirst);
  int selected = -1;
  for (DWORD i = 0; i < m_stateCount; ++i) {
    const BYTE* state = m_database->FastDbGetRecord(CITYDB_STATES_BY_COUNTRY_NAME, m_stateFirst + i);
    if (selected < 0 && FdbRecordDword(state, STATE_ID) == stateId) selected = static_cast<int>(i);
    m_stateTexts.push_back(m_database->GetRecordString(state, STATE_NAME));
  }
  if (m_stateTexts.empty()) return -1;
  return selected < 0 ? 0 : selected;
}

const BYTE* CCustomCityForm::StateAt(int position) const {
  if (position < 0 || static_cast<DWORD>(position) >= m_stateCount) return nullptr;
  return m_database->FastDbGetRecord(CITYDB_STATES_BY_COUNTRY_NAME, m_stateFirst + static_cast<DWORD>(position));
}

// Gives -1 when the country has no reference city, the city is missing or its zone is not listed;
// the caller then leaves the zone choice as it is.
int CCustomCityForm::CountryTimezonePosition(int countryPosition) const {
  const BYTE* country = CountryAt(countryPosition);
  if (!country) return -1;
  DWORD cityId = FdbRecordDword(country, COUNTRY_REFERENCE_CITY);
  const BYTE* city = cityId ? m_database->FastDbFind(CITYDB_TABLE_CITIES, &cityId, nullptr) : nullptr;
  if (!city) return -1;
  const DWORD zone = FdbRecordDword(city, CITY_TIMEZONE);
  for (size_t i = 0; i < m_timezones.size(); ++i)
    if (FdbRecordDword(m_timezones[i], TIMEZONE_ID) == zone) return static_cast<int>(i);
  return -1;
}

// Checks run in the order of the dialog, and the first failure decides the message and the focused
// control.
BOOL CCustomCityForm::Validate(const CUSTOM_CITY_ENTRY& entry, bool favouriteEdit, CQorCity* city,
                               CUSTOM_CITY_ERROR* error) const {
  if (!favouriteEdit && IsBlank(entry.name)) return Refuse(error, u"Empty city name is not allowed", IDC_SEARCH_EDIT);
  const BYTE* country = CountryAt(entry.country);
  if (!country) return Refuse(error, u"Country is not specified", IDC_COUNTRY);
  TIME_ZONE_INFORMATION zone;
  const bool hasZone = entry.timezone >= 0 && static_cast<size_t>(entry.timezone) < m_timezones.size();
  const DWORD zoneId = hasZone ? FdbRecordDword(m_timezones[static_cast<size_t>(entry.timezone)], TIMEZONE_ID) : 0;
  // A zone must be both listed and known to the database, because its full information is copied
  // into the city.
  if (!hasZone || !m_database->FastDbGetTimeZone(zoneId, &zone))
    return Refuse(error, u"Timezone is not specified", IDC_TIMEZONE);
  UINT latDegrees = 0, latMinutes = 0, lonDegrees = 0, lonMinutes = 0;
  if (!ReadUnsigned(entry.latitudeDegrees, &latDegrees) || latDegrees > 90)
    return Refuse(error, u"Invalid degrees", IDC_LATITUDE_DEGREES);
  if (!ReadUnsigned(entry.latitudeMinutes, &latMinutes) || latMinutes >= 60)
    return Refuse(error, u"Invalid minutes", IDC_LATITUDE_MINUTES);
  if (!ReadUnsigned(entry.longitudeDegrees, &lonDegrees) || lonDegrees > 180)
    return Refuse(error, u"Invalid degrees", IDC_LONGITUDE_DEGREES);
  if (!ReadUnsigned(entry.longitudeMinutes, &lonMinutes) || lonMinutes >= 60)
    return Refuse(error, u"Invalid minutes", IDC_LONGITUDE_MINUTES);
  // With no city the call only checks the entry.
  if (!city) return TRUE;

  // Blanks around a name are no part of it (" Ouchy " is Ouchy, and sorts and matches as it).
  city->Name = TrimWhitespace(entry.name).Left(255);
  city->CountryID = FdbRecordDword(country, COUNTRY_ID);
  city->Country = m_database->GetRecordString(country, COUNTRY_NAME);
  city->ShortCountry = m_database->GetRecordString(country, COUNTRY_SHORT_NAME);
  const BYTE* state = StateAt(entry.state);
  city->StateID = state ? FdbRecordDword(state, STATE_ID) : 0;
  city->State = m_database->GetRecordString(state, STATE_NAME);
  city->ShortState = m_database->GetRecordString(state, STATE_SHORT_NAME);
  city->TimezoneID = zoneId;
  city->Timezone = zone;
  // Values are stored as arc minutes, with south and west negative. For example 47 degrees 31
  // minutes south gives -(47*60+31) = -2851.
  const LONG latitude = static_cast<LONG>(latDegrees * 60 + latMinutes);
  const LONG longitude = static_cast<LONG>(lonDegrees * 60 + lonMinutes);
  city->Latitude = entry.south ? -latitude : latitude;
  city->Longitude = entry.west ? -longitude : longitude;
  return TRUE;
}
