/*
 * Drives the by-country page of Add City as a chain of fills and choices. The order is
 * LoadSettings, FillCountries, ChooseCountry, FillStates and ChooseState when the country is
 * chosen by state, then FillCities. Each fill clears the results of the steps after it. Lists are
 * kept as a first row plus a count in a database index, so rows map straight to records. Commit
 * reads the chosen city's record, moves its country to the front of the recent countries and
 * writes both back to the settings.
 */
#include "addcity/country_chooser.h"

#include "cities/qor_city.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "config/client_config.h"

#include <algorithm>

// The built-in recent countries, used by LoadSettings when the settings hold none.
const std::vector<DWORD>& CCountryChooser::DefaultRecentCountries() {
  static const std::vector<DWORD> countries{214, 211, 74, 69, 97, 164, 12, 99};
  return countries;
}

// Without a database every lookup is null, so callers can treat it as an unknown country.
const BYTE* CCountryChooser::FindCountry(DWORD id) const {
  return m_database ? m_database->FastDbFind(CITYDB_TABLE_COUNTRIES, &id, nullptr) : nullptr;
}

// Called before FillCountries so the preselected country and state are set when the lists are
// built.
void CCountryChooser::LoadSettings(const CClientConfig& config) {
  m_preselectCity = config.m_dwAddCityCity;
  m_recent = config.m_addCityCounters;
  // Settings may hold more than the drop list keeps; the surplus is cut rather than shown.
  if (m_recent.size() > MAX_RECENT_COUNTRIES) m_recent.resize(MAX_RECENT_COUNTRIES);
  if (m_recent.empty()) m_recent = DefaultRecentCountries();
  m_preselectCountry = m_preselectState = 0;
  // The country and state come from the last added city's record; if the city is gone, nothing is
  // preselected.
  if (m_preselectCity && m_database) {
    DWORD id = m_preselectCity;
    if (const BYTE* city = m_database->FastDbFind(CITYDB_TABLE_CITIES, &id, nullptr)) {
      m_preselectCountry = FdbRecordDword(city, CITY_COUNTRY);
      m_preselectState = FdbRecordDword(city, CITY_STATE);
    }
  }
}

// The entry list is the recent countries in order, then a separator only when there was at least
// one, then every country in index order. m_recent is rewritten to match the names actually
// listed, because CountryAt and PushRecentCountry both assume entry i is m_recent[i] for each
// recent position.
int CCountryChooser::FillCountries() {
  m_countries.clear();
  m_country = m_state = nullptr;
  int selected = -1;
  std::vector<DWORD> kept;
  for (DWORD id : m_recent) {
    const BYTE* country = FindCountry(id);
    if (!country) continue;  // no longer in the database
    // The first match wins, so a preselected country that is also recent is selected in the recent
    // block, not in the full list.
    if (id == m_preselectCountry && selected < 0) selected = static_cast<int>(m_countries.size());
    m_countries.push_back(m_database->GetRecordString(country, COUNTRY_NAME));
    kept.push_back(id);
  }
  m_recent = kept;
  if (!m_countries.empty()) m_countries.push_back(RECENT_COUNTRIES_SEPARATOR);
  // Offset of the full list in the entries, separator included. With 3 recent countries it is 4,
  // so full-list record 0 sits at position 4.
  const DWORD above = static_cast<DWORD>(m_countries.size());
  const DWORD count = m_database ? m_database->FastDbGetCount(CITYDB_COUNTRIES_BY_NAME) : 0;
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* country = m_database->FastDbGetRecord(CITYDB_COUNTRIES_BY_NAME, i);
    if (selected < 0 && m_preselectCountry && FdbRecordDword(country, COUNTRY_ID) == m_preselectCountry)
      selected = static_cast<int>(above + i);
    m_countries.push_back(m_database->GetRecordString(country, COUNTRY_NAME));
  }
  // The preselection is used once; later refills select position 0 unless the caller picks
  // otherwise.
  m_preselectCountry = 0;
  if (m_countries.empty()) return -1;
  return selected < 0 ? 0 : selected;
}

// Reverses the layout built by FillCountries. With 3 recent countries, positions 0 to 2 are
// recent, 3 is the separator and 4 is full-list record 0. With no recent ones there is no
// separator and the position is the record index.
const BYTE* CCountryChooser::CountryAt(int position) const {
  if (position < 0 || !m_database) return nullptr;
  const DWORD at = static_cast<DWORD>(position);
  const DWORD recent = static_cast<DWORD>(m_recent.size());
  if (at < recent) return FindCountry(m_recent[at]);
  if (recent > 0 && at == recent) return nullptr;  // the separator
  const DWORD inFullList = recent > 0 ? at - recent - 1 : at;
  if (inFullList >= m_database->FastDbGetCount(CITYDB_COUNTRIES_BY_NAME)) return nullptr;
  return m_database->FastDbGetRecord(CITYDB_COUNTRIES_BY_NAME, inFullList);
}

// Choosing a country invalidates any state list, so the state list must be filled again before
// cities are filled by state.
bool CCountryChooser::ChooseCountry(int position) {
  m_country = CountryAt(position);
  m_state = nullptr;
  m_states.clear();
  m_stateFirst = m_stateCount = 0;
  return m_country && FdbRecordDword(m_country, COUNTRY_ID) == CITYDB_COUNTRY_UNITED_STATES;
}

int CCountryChooser::FillStates() {
  m_states.clear();
  m_state = nullptr;
  m_stateFirst = m_stateCount = 0;
  if (!m_country) return -1;
  DWORD country = FdbRecordDword(m_country, COUNTRY_ID);
  const FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, CITYDB_COL_STATE_COUNTRY, &country};
  // The search gives the first matching row in the index and the count of matches. Rows
  // m_stateFirst to m_stateFirst+count-1 are the country's states, which ChooseState indexes into.
  m_stateCount = m_database->FastDbSearch(CITYDB_STATES_BY_COUNTRY_NAME, &key, 1, &m_stateFirst);
  int selected = -1;
  for (DWORD i = 0; i < m_stateCount; ++i) {
    const BYTE* state = m_database->FastDbGetRecord(CITYDB_STATES_BY_COUNTRY_NAME, m_stateFirst + i);
    if (selected < 0 && m_preselectState && FdbRecordDword(state, STATE_ID) == m_preselectState)
      selected = static_cast<int>(i);
    m_states.push_back(m_database->GetRecordString(state, STATE_NAME));
  }
  m_preselectState = 0;
  if (m_states.empty()) return -1;
  return selected < 0 ? 0 : selected;
}

void CCountryChooser::ChooseState(int position) {
  m_state = nullptr;
  if (position >= 0 && static_cast<DWORD>(position) < m_stateCount)
    m_state = m_database->FastDbGetRecord(CITYDB_STATES_BY_COUNTRY_NAME, m_stateFirst + static_cast<DWORD>(position));
}

// Uses the state index when a state is chosen, otherwise the country index. The index is
// remembered so CityAt reads rows from the same one.
DWORD CCountryChooser::FillCities() {
  m_cityFirst = m_cityCount = 0;
  if (!m_country) return 0;
  DWORD value = 0;
  FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, 0, &value};
  if (m_state) {
    m_cityIndex = CITYDB_CITIES_BY_STATE_NAME;
    key.column = CITYDB_COL_CITY_STATE;
    value = FdbRecordDword(m_state, STATE_ID);
  } else {
    m_cityIndex = CITYDB_CITIES_BY_COUNTRY_NAME;
    key.column = CITYDB_COL_CITY_COUNTRY;
    value = FdbRecordDword(m_country, COUNTRY_ID);
  }
  m_cityCount = m_database->FastDbSearch(m_cityIndex, &key, 1, &m_cityFirst);
  return m_cityCount;
}

const BYTE* CCountryChooser::CityAt(DWORD row) const {
  if (!m_database || row >= m_cityCount) return nullptr;
  return m_database->FastDbGetRecord(m_cityIndex, m_cityFirst + row);
}

CString CCountryChooser::GetCityName(DWORD row) const {
  const BYTE* city = CityAt(row);
  return city ? CString(m_database->GetRecordString(city, CITY_NAME)) : CString();
}

// Clears the wanted city even when it is not among the rows, so only the first fill after
// LoadSettings can preselect it.
int CCountryChooser::TakePreselectedRow() {
  const DWORD wanted = m_preselectCity;
  if (!wanted) return -1;
  m_preselectCity = 0;
  for (DWORD row = 0; row < m_cityCount; ++row)
    if (FdbRecordDword(CityAt(row), CITY_ID) == wanted) return static_cast<int>(row);
  return -1;
}

// Steps through the rows to find where a letter key should move the selection. If the key sorts
// before the selected name's first character, the walk starts at row 0; otherwise it starts just
// after the selection. It then skips rows whose first character is below the key. For example,
// from "Boston" the key 'D' finds the first row beginning with 'D'; from the last 'B' city the key
// 'B' finds none and returns -1. This only works when rows ascend by first character.
int CCountryChooser::FindLetterRow(int selectedRow, int key) const {
  if (key < 'A' || key > 'Z' || selectedRow < 0 || static_cast<DWORD>(selectedRow) >= m_cityCount) return -1;
  const auto firstCharacter = [this](DWORD row) -> int {
    const CString name = GetCityName(row);
    return name.IsEmpty() ? 0 : static_cast<int>(static_cast<LPCWSTR>(name)[0]);
  };
  DWORD row = key < firstCharacter(static_cast<DWORD>(selectedRow)) ? 0 : static_cast<DWORD>(selectedRow) + 1;
  while (row < m_cityCount && firstCharacter(row) < key) ++row;
  if (row < m_cityCount && firstCharacter(row) == key) return static_cast<int>(row);
  return -1;
}

// Keeps the first entries of m_countries in step with m_recent; the guards on m_countries.size()
// cover a list that has not been filled.
void CCountryChooser::PushRecentCountry(DWORD countryId) {
  const BYTE* country = FindCountry(countryId);
  if (!country) return;
  const auto found = std::find(m_recent.begin(), m_recent.end(), countryId);
  if (found != m_recent.end()) {
    const size_t at = static_cast<size_t>(found - m_recent.begin());
    if (at == 0) return;
    // Moves the found country to the front and shifts the ones before it down by one, keeping
    // their relative order.
    std::rotate(m_recent.begin(), found, found + 1);
    if (at < m_countries.size()) std::rotate(m_countries.begin(), m_countries.begin() + static_cast<long>(at),
                                             m_countries.begin() + static_cast<long>(at) + 1);
    return;
  }
  // The first recent country also needs the separator that FillCountries adds only when recent
  // countries exist.
  if (m_recent.empty()) m_countries.insert(m_countries.begin(), RECENT_COUNTRIES_SEPARATOR);
  m_countries.insert(m_countries.begin(), CString(m_database->GetRecordString(country, COUNTRY_NAME)));
  m_recent.insert(m_recent.begin(), countryId);
  // After an insertion the last recent entry sits at index size-1 in both vectors, so it is
  // dropped from both.
  while (m_recent.size() > MAX_RECENT_COUNTRIES) {
    const size_t last = m_recent.size() - 1;
    if (last < m_countries.size()) m_countries.erase(m_countries.begin() + static_cast<long>(last));
    m_recent.pop_back();
  }
}

// Fails before touching the city when the row has no record. Settings are saved only when a config
// is given, after the recent list has been updated.
BOOL CCountryChooser::Commit(DWORD row, CQorCity* city, CClientConfig* config) {
  const BYTE* record = CityAt(row);
  if (!record || !city) return FALSE;
  city->id = FdbRecordDword(record, CITY_ID);
  city->CountryID = FdbRecordDword(record, CITY_COUNTRY);
  city->StateID = FdbRecordDword(record, CITY_STATE);
  city->Name = m_database->GetRecordString(record, CITY_NAME);
  city->Latitude = FdbRecordLong(record, CITY_LATITUDE);
  city->Longitude = FdbRecordLong(record, CITY_LONGITUDE);
  city->TimezoneID = FdbRecordDword(record, CITY_TIMEZONE);
  PushRecentCountry(city->CountryID);
  if (config) {
    config->m_dwAddCityCity = city->id;
    config->m_addCityCounters = m_recent;
    config->Save();
  }
  return TRUE;
}
