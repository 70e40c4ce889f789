/*
 * Seeds a new installation from the city database. Favourites come from an older registry key and
 * from a Setup.xml in the program folder; Today view, unit and sync options come from that file.
 * Cities are resolved by country, then an optional state, then city name through the database's
 * indexes. AddSetupCity adds them and keeps the favourites' limit and uniqueness. Both city
 * imports run only while the favourites list is empty, and ApplySetupXml runs the registry import
 * first, so any city it adds causes Setup.xml's cities to be skipped. The file is deleted once
 * applied, and an update of all cities is requested at the end.
 */
#include "setup/setup_xml.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "config/client_config.h"
#include "registry/vo_registry.h"
#include "program/file_bytes.h"
#include "xml/simple_xml.h"

#include <win/files.h>
#include <win/kernel.h>
#include <win/text.h>

#include <memory>
#include <new>
#include <vector>

namespace {

// The older favourites list read by ImportPreviousFavorites, and the key the Today skin name is
// written to.
#define PREVIOUS_FAVORITES_KEY u"Software\\Qor Software House\\Qor Weather\\Settings\\Favorite Cities"
#define CURRENT_SKIN_KEY u"Software\\Qor Software House\\QOR Weather\\Skins\\Current"

// The first record of an index matching every key, or null.
const BYTE* FirstMatch(const CFastDB* db, DWORD index, const std::vector<FDB_SEARCH_KEY>& keys) {
  DWORD first = 0;
  // A zero result is taken as no match; otherwise `first` indexes the first matching record.
  if (db->FastDbSearch(index, keys.data(), static_cast<DWORD>(keys.size()), &first) == 0) return nullptr;
  return db->FastDbGetRecord(index, first);
}

// Position of the value in the list (ignoring case), or -1 for a missing or unknown value.
int ListIndex(const char* value, std::initializer_list<const char*> list) {
  // An empty value counts as missing.
  if (!value || !*value) return -1;
  int i = 0;
  for (const char* item : list) {
    // "Wide" against {"normal", "wide", ...} gives 1.
    if (_stricmp(value, item) == 0) return i;
    ++i;
  }
  return -1;
}

void SetBits(DWORD& word, int shift, DWORD mask, int index) {
  // A negative index leaves the word as it is. Shift 4, mask 0x7 and index 2 clear bits 4–6 and
  // then set 0x20.
  if (index >= 0) word = (word & ~(mask << shift)) | (static_cast<DWORD>(index) << shift);
}

// These helpers pass null along, so a chain such as Attribute(Below(today, "view"), "days") gives
// null wherever a node is missing.
CSimpleXmlNode* Below(CSimpleXmlNode* node, const char* name) { return node ? node->FindChild(name, TRUE) : nullptr; }
const char* Attribute(CSimpleXmlNode* node, const char* name) { return node ? node->GetAttribute(name) : nullptr; }

void ApplyCities(CSimpleXmlNode* cities, const CFastDB* db) {
  // Runs only while the favourites list is empty.
  if (!cities || GetFavoritesList().GetCount() != 0) return;
  for (size_t i = 0; i < cities->GetChildCount(); ++i) {
    CSimpleXmlNode* city = cities->GetChild(i);
    if (!city->GetName() || std::strcmp(city->GetName(), "city") != 0) continue;
    const CString country = CStringFromAnsi(city->GetAttribute("country"));
    const CString name = CStringFromAnsi(city->GetAttribute("city"));
    // Children named other than "city" are skipped. Country and city name are required; the state
    // is optional.
    if (country.IsEmpty() || name.IsEmpty()) continue;
    AddSetupCity(db, country, CStringFromAnsi(city->GetAttribute("state")), name);
  }
}

void ApplyToday(CSimpleXmlNode* today, CClientConfig& config) {
  if (!today) return;
  SetBits(config.m_dwViewsOptions, 0, 0xF,
          ListIndex(Attribute(Below(today, "view"), "days"), {"normal", "wide", "narrow", "multiline", "detailed"}));
  SetBits(config.m_dwViewsOptions, 4, 0x7, ListIndex(Attribute(Below(today, "time"), "type"), {"none", "left", "up"}));
  const int header = ListIndex(Attribute(Below(today, "header"), "type"), {"all", "selected", "none"});
  if (header >= 0) config.m_dwTodayHeader = static_cast<DWORD>(header);
  if (CSimpleXmlNode* skin = Below(today, "skin")) {
    const char* name = skin->GetAttribute("name");
    CVORegistry key(HKEY_CURRENT_USER, CURRENT_SKIN_KEY, TRUE, TRUE);
    // When a skin element is present, a missing or empty name is written as "Default".
    key.SetString(u"Name", name && *name ? CStringFromAnsi(name) : CString(u"Default"));
  }
  if (CSimpleXmlNode* units = Below(today, "units")) {
    SetBits(config.m_dwUnits, 0, 0xF, ListIndex(units->GetAttribute("temp"), {"celsius", "fahrenheit"}));
    // Speed goes to bits 8–11 and pressure to bits 4–7; temperature takes the low 4 bits.
    SetBits(config.m_dwUnits, 8, 0xF, ListIndex(units->GetAttribute("speed"), {"knots", "m/sec", "km/hr", "m/hr"}));
    SetBits(config.m_dwUnits, 4, 0xF, ListIndex(units->GetAttribute("pressure"), {"mbar", "mmhg"}));
  }
}

void ApplySync(CSimpleXmlNode* sync, CClientConfig& config) {
  const int added = ListIndex(Attribute(Below(sync, "options"), "added"), {"no", "yes"});
  // "yes" sets 1, "no" sets 0, and anything else leaves the option as it is.
  if (added >= 0) config.m_bUpdateOnAdd = added;
}

}  // namespace

void AddSetupCity(const CFastDB* db, LPCWSTR shortCountry, LPCWSTR shortState, LPCWSTR cityName) {
  // An empty country or city name adds nothing.
  if (!db || !shortCountry || !*shortCountry || !cityName || !*cityName) return;
  const BYTE* country = FirstMatch(db, CITYDB_COUNTRIES_BY_SHORT_NAME,
                                   {{FDB_MATCH_EQUAL, CITYDB_COL_COUNTRY_SHORT_NAME, shortCountry}});
  if (!country) return;
  const DWORD countryId = FdbRecordDword(country, COUNTRY_ID);
  const BYTE* city;
  // With a state, the city is found by state id and name; without one, by country id and name.
  if (shortState && *shortState) {
    const BYTE* state = FirstMatch(db, CITYDB_STATES_BY_COUNTRY_SHORT,
                                   {{FDB_MATCH_EQUAL, CITYDB_COL_STATE_COUNTRY, &countryId},
                                    {FDB_MATCH_EQUAL, CITYDB_COL_STATE_SHORT_NAME, shortState}});
    if (!state) return;
    const DWORD stateId = FdbRecordDword(state, STATE_ID);
    city = FirstMatch(db, CITYDB_CITIES_BY_STATE_NAME,
                      {{FDB_MATCH_EQUAL, CITYDB_COL_CITY_STATE, &stateId}, {FDB_MATCH_EQUAL, CITYDB_COL_CITY_NAME, cityName}});
  } else {
    city = FirstMatch(db, CITYDB_CITIES_BY_COUNTRY_NAME,
                      {{FDB_MATCH_EQUAL, CITYDB_COL_CITY_COUNTRY, &countryId},
                       {FDB_MATCH_EQUAL, CITYDB_COL_CITY_NAME, cityName}});
  }
  if (!city) return;
  // The favourites' limit and their uniqueness hold for seeded cities as for chosen ones: a
  // city past the limit or already a favourite gets no record and no service requests.
  const DWORD cityId = FdbRecordDword(city, CITY_ID);
  CFavoritesList& favorites = GetFavoritesList();
  if (favorites.GetCount() >= MAX_FAVORITES || favorites.FindById(cityId)) return;
  // The city is freed here unless the list takes it.
  std::unique_ptr<CFavoriteCity> favorite(new (std::nothrow) CFavoriteCity);
  if (!favorite) return;
  FillCityFromDatabase(db, cityId, favorite.get());
  // The city is added only after a default source is set and its requests are sent; otherwise it
  // is dropped.
  if (SetDefaultSource(favorite.get()) && favorite->SendRequests()) GetFavoritesList().Add(favorite.release());
}

void ImportPreviousFavorites(const CFastDB* db) {
  if (!db || GetFavoritesList().GetCount() != 0) return;
  // A missing key means nothing to import.
  CVORegistry previous(HKEY_CURRENT_USER, PREVIOUS_FAVORITES_KEY, FALSE, FALSE);
  if (!previous.GetKey()) return;
  std::vector<CString> names;
  CString name;
  // All subkey names are gathered before any subkey is opened.
  for (BOOL more = previous.EnumFirstKey(name); more; more = previous.EnumNextKey(name)) names.push_back(name);
  for (const CString& sub : names) {
    CVORegistry entry(previous, sub, FALSE, FALSE);
    const DWORD chosen = entry.GetDWORD(u"Chosen", VOREG_NO_DEFAULT);
    // Entries without "Chosen", or with 0 there, are skipped.
    if (chosen == 0 || chosen == VOREG_NO_DEFAULT) continue;
    const CString countryName = entry.GetString(u"Country", nullptr);
    const CString cityName = entry.GetString(u"Name", nullptr);
    const CString stateName = entry.GetString(u"State", nullptr);
    if (countryName.IsEmpty() || cityName.IsEmpty()) continue;
    // The older entries hold full country and state names; the short names of the records found
    // feed AddSetupCity.
    const BYTE* country =
        FirstMatch(db, CITYDB_COUNTRIES_BY_NAME, {{FDB_MATCH_EQUAL, CITYDB_COL_COUNTRY_NAME, static_cast<LPCWSTR>(countryName)}});
    const BYTE* state = nullptr;
    if (country) {
      const DWORD countryId = FdbRecordDword(country, COUNTRY_ID);
      state = FirstMatch(db, CITYDB_STATES_BY_COUNTRY_NAME,
                         {{FDB_MATCH_EQUAL, CITYDB_COL_STATE_COUNTRY, &countryId},
                          {FDB_MATCH_EQUAL, CITYDB_COL_STATE_NAME, static_cast<LPCWSTR>(stateName)}});
    }
    AddSetupCity(db, db->GetRecordString(country, COUNTRY_SHORT_NAME), db->GetRecordString(state, STATE_SHORT_NAME),
                 cityName);
  }
}

BOOL ImportSetupXml(LPCWSTR folder, const CFastDB* db) {
  // The folder is joined directly to the file name, so it must end with a separator.
  const CString path = CString(folder ? folder : u"") + u"Setup.xml";
  std::vector<char> text;
  BOOL tooLarge = FALSE;
  // A missing or unreadable file, or one over kMostSetupXmlBytes, applies nothing.
  if (!ReadFileWithZero(path, text, kMostSetupXmlBytes, &tooLarge)) {
    if (tooLarge)
      OutputDebugStringW(u"Setup.xml: larger than a set-up file can be (1 MiB); not applied\n");
    return FALSE;
  }
  CSimpleXmlDocument document;
  // A file that does not parse is left in place and nothing is applied.
  if (!document.Load(text.data())) return FALSE;
  CSimpleXmlNode* root = document.GetRoot();
  CClientConfig& config = GetClientConfig();
  ApplyCities(Below(root, "cities"), db);
  ApplyToday(Below(root, "today"), config);
  ApplySync(Below(root, "sync"), config);
  config.Save();
  // The file is deleted only after the config is saved, so it is applied once.
  DeleteFileW(path);
  return TRUE;
}

BOOL ApplySetupXml(const CFastDB* db) {
  if (!db || !db->IsOpen()) return FALSE;
  ImportPreviousFavorites(db);
  ImportSetupXml(GetClientConfig().GetAppPath(), db);
  // The update is requested whether or not anything was imported.
  if (IWeatherServer* server = GetWeatherGlobals().GetWeatherServer()) server->UpdateAll(1);
  return TRUE;
}
