/*
 * Turns a CityDbContents into a fast database image: it declares a fixed schema on a FastDbWriter,
 * fills its tables, and lets the writer lay out the file. DeclareSchema has to run before any
 * record is added. The writer numbers tables, columns and indexes in call order, and the rest of
 * this code names them by the CITYDB_TABLE_*, CITYDB_COL_* and index constants, so the order of
 * those calls has to agree with the constants. BuildCitiesDb then appends rows table by table, and
 * WriteCitiesDb saves the resulting bytes to disk.
 */
#include "cities_db_builder.h"

#include "citydb/cities_db_schema.h"
#include "fast_db_writer.h"

#include <algorithm>
#include <fstream>

namespace {

// Takes the rows by value and returns a sorted copy, so the caller's contents are left untouched;
// it works for any row type with an `id` member.
template <class T>
std::vector<T> ById(std::vector<T> rows) {
  // stable_sort keeps rows with equal ids in the order they were given. Sorting by id is what lets
  // the stored-order indexes declared below stand for "by id" without an order array.
  std::stable_sort(rows.begin(), rows.end(), [](const T& a, const T& b) { return a.id < b.id; });
  return rows;
}

// Only the record size bounds what SetDword and SetString may write. The columns declared here
// give the reader the offset and type of the cells that indexes key on or that are declared for
// lookup; a cell can be filled without being declared.
void DeclareSchema(FastDbWriter& db) {
  db.AddTable(CITY_RECORD_SIZE);
  db.AddTable(STATE_RECORD_SIZE);
  db.AddTable(COUNTRY_RECORD_SIZE);
  db.AddTable(CITY_NAME_RECORD_SIZE);
  db.AddTable(CODE_NUMBER_RECORD_SIZE);
  db.AddTable(TIMEZONE_RECORD_SIZE);
  db.AddTable(AIRPORT_RECORD_SIZE);

  db.AddColumn(CITYDB_TABLE_CITIES, CITY_ID, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_CITIES, CITY_COUNTRY, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_CITIES, CITY_NAME, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_CITIES, CITY_STATE, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_STATES, STATE_ID, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_STATES, STATE_COUNTRY, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_STATES, STATE_NAME, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_STATES, STATE_SHORT_NAME, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_COUNTRIES, COUNTRY_ID, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_COUNTRIES, COUNTRY_NAME, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_COUNTRIES, COUNTRY_SHORT_NAME, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_CITY_NAMES, CITY_NAME_CITY, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_CITY_NAMES, CITY_NAME_TEXT, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_CODE_NUMBERS, CODE_NUMBER_CITY, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_TIME_ZONES, TIMEZONE_ID, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_TIME_ZONES, TIMEZONE_NAME, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_AIRPORTS, AIRPORT_ID, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_AIRPORTS, AIRPORT_STATION_CODE, FDB_TYPE_STRING);
  db.AddColumn(CITYDB_TABLE_AIRPORTS, AIRPORT_CITY, FDB_TYPE_UINT);
  db.AddColumn(CITYDB_TABLE_AIRPORTS, AIRPORT_CODE, FDB_TYPE_STRING);

  // Text key parts carry this flag; Build passes it to FastDbCompareText when it sorts each order
  // array, so name lookups match regardless of case.
  const DWORD named = FDB_KEY_IGNORE_CASE;
  db.AddIndex(CITYDB_TABLE_CITIES, {{CITYDB_COL_CITY_COUNTRY, 0}, {CITYDB_COL_CITY_NAME, named}});
  db.AddIndex(CITYDB_TABLE_CITIES, {{CITYDB_COL_CITY_STATE, 0}, {CITYDB_COL_CITY_NAME, named}});
  db.AddIndex(CITYDB_TABLE_CITIES, {{CITYDB_COL_CITY_NAME, named}});
  db.AddIndex(CITYDB_TABLE_STATES, {{CITYDB_COL_STATE_COUNTRY, 0}, {CITYDB_COL_STATE_NAME, named}});
  db.AddIndex(CITYDB_TABLE_STATES, {{CITYDB_COL_STATE_COUNTRY, 0}, {CITYDB_COL_STATE_SHORT_NAME, named}});
  db.AddIndex(CITYDB_TABLE_COUNTRIES, {{CITYDB_COL_COUNTRY_NAME, named}});
  db.AddIndex(CITYDB_TABLE_COUNTRIES, {{CITYDB_COL_COUNTRY_SHORT_NAME, named}});
  db.AddIndex(CITYDB_TABLE_CITY_NAMES, {{CITYDB_COL_CITY_NAME_TEXT, named}});
  // Index identifiers are 0x10000 plus their position across all AddIndex and AddStoredOrderIndex
  // calls. Inserting or moving a call here shifts the identifier of every index declared after it.
  // Stored-order indexes get no order array and rely on the id-sorted insertion below.
  db.AddStoredOrderIndex(CITYDB_TABLE_CITIES, {{CITYDB_COL_CITY_ID, 0}});
  db.AddIndex(CITYDB_TABLE_CODE_NUMBERS, {{CITYDB_COL_CODE_NUMBER_CITY, 0}});
  db.AddIndex(CITYDB_TABLE_CITY_NAMES, {{CITYDB_COL_CITY_NAME_CITY, 0}});
  db.AddIndex(CITYDB_TABLE_AIRPORTS, {{CITYDB_COL_AIRPORT_CITY, 0}});
  db.AddIndex(CITYDB_TABLE_AIRPORTS, {{CITYDB_COL_AIRPORT_CODE, named}});
  db.AddStoredOrderIndex(CITYDB_TABLE_STATES, {{CITYDB_COL_STATE_ID, 0}});
  db.AddStoredOrderIndex(CITYDB_TABLE_COUNTRIES, {{CITYDB_COL_COUNTRY_ID, 0}});
  db.AddStoredOrderIndex(CITYDB_TABLE_TIME_ZONES, {{CITYDB_COL_TIMEZONE_ID, 0}});
  db.AddStoredOrderIndex(CITYDB_TABLE_AIRPORTS, {{CITYDB_COL_AIRPORT_ID, 0}});

  // Only these five tables get a default index; the city-name and code-number tables keep 0.
  db.SetDefaultIndex(CITYDB_TABLE_CITIES, CITYDB_CITIES_BY_ID);
  db.SetDefaultIndex(CITYDB_TABLE_STATES, CITYDB_STATES_BY_ID);
  db.SetDefaultIndex(CITYDB_TABLE_COUNTRIES, CITYDB_COUNTRIES_BY_ID);
  db.SetDefaultIndex(CITYDB_TABLE_TIME_ZONES, CITYDB_TIME_ZONES_BY_ID);
  db.SetDefaultIndex(CITYDB_TABLE_AIRPORTS, CITYDB_AIRPORTS_BY_ID);
}

}  // namespace

// Row order within each table is the storage order. Cities, states, countries, time zones and
// airports are inserted by id. Extra names and code numbers keep the order they were given in, and
// only their sorted indexes order them.
std::vector<BYTE> BuildCitiesDb(const CityDbContents& contents) {
  FastDbWriter db(GUID_CitiesDatabase);
  DeclareSchema(db);
  for (const CityDbCity& city : ById(contents.cities)) {
    const DWORD r = db.AddRecord(CITYDB_TABLE_CITIES);
    db.SetDword(CITYDB_TABLE_CITIES, r, CITY_ID, city.id);
    db.SetDword(CITYDB_TABLE_CITIES, r, CITY_COUNTRY, city.country);
    db.SetDword(CITYDB_TABLE_CITIES, r, CITY_STATE, city.state);
    // An empty name leaves the cell 0. Identical texts across all tables share a single pooled
    // copy.
    db.SetString(CITYDB_TABLE_CITIES, r, CITY_NAME, city.name);
    // The cast keeps the two's-complement bits of the signed minutes, so a southern latitude of
    // -90 is stored as 0xFFFFFFA6.
    db.SetDword(CITYDB_TABLE_CITIES, r, CITY_LATITUDE, static_cast<DWORD>(city.latitude));
    db.SetDword(CITYDB_TABLE_CITIES, r, CITY_LONGITUDE, static_cast<DWORD>(city.longitude));
    db.SetDword(CITYDB_TABLE_CITIES, r, CITY_TIMEZONE, city.timezone);
    db.SetString(CITYDB_TABLE_CITIES, r, CITY_AREA_CODE, city.areaCode);
    // Each city also gets a name row holding its own name. This is why CityDbCityName entries are
    // only needed for additional names.
    const DWORD n = db.AddRecord(CITYDB_TABLE_CITY_NAMES);
    db.SetDword(CITYDB_TABLE_CITY_NAMES, n, CITY_NAME_CITY, city.id);
    db.SetString(CITYDB_TABLE_CITY_NAMES, n, CITY_NAME_TEXT, city.name);
  }
  // Extra names are appended after all the cities' own names, unsorted.
  for (const CityDbCityName& name : contents.extraNames) {
    const DWORD n = db.AddRecord(CITYDB_TABLE_CITY_NAMES);
    db.SetDword(CITYDB_TABLE_CITY_NAMES, n, CITY_NAME_CITY, name.city);
    db.SetString(CITYDB_TABLE_CITY_NAMES, n, CITY_NAME_TEXT, name.name);
  }
  for (const CityDbState& state : ById(contents.states)) {
    const DWORD r = db.AddRecord(CITYDB_TABLE_STATES);
    db.SetDword(CITYDB_TABLE_STATES, r, STATE_ID, state.id);
    db.SetDword(CITYDB_TABLE_STATES, r, STATE_COUNTRY, state.country);
    db.SetString(CITYDB_TABLE_STATES, r, STATE_NAME, state.name);
    db.SetString(CITYDB_TABLE_STATES, r, STATE_SHORT_NAME, state.shortName);
  }
  for (const CityDbCountry& country : ById(contents.countries)) {
    const DWORD r = db.AddRecord(CITYDB_TABLE_COUNTRIES);
    db.SetDword(CITYDB_TABLE_COUNTRIES, r, COUNTRY_ID, country.id);
    db.SetString(CITYDB_TABLE_COUNTRIES, r, COUNTRY_NAME, country.name);
    db.SetString(CITYDB_TABLE_COUNTRIES, r, COUNTRY_SHORT_NAME, country.shortName);
    db.SetDword(CITYDB_TABLE_COUNTRIES, r, COUNTRY_REFERENCE_CITY, country.referenceCity);
    db.SetString(CITYDB_TABLE_COUNTRIES, r, COUNTRY_DIAL_CODE, country.dialCode);
  }
  for (const CityDbCodeNumber& code : contents.codeNumbers) {
    const DWORD r = db.AddRecord(CITYDB_TABLE_CODE_NUMBERS);
    db.SetDword(CITYDB_TABLE_CODE_NUMBERS, r, CODE_NUMBER_VALUE, code.number);
    db.SetDword(CITYDB_TABLE_CODE_NUMBERS, r, CODE_NUMBER_CITY, code.city);
  }
  for (const CityDbTimeZone& zone : ById(contents.timeZones)) {
    const DWORD r = db.AddRecord(CITYDB_TABLE_TIME_ZONES);
    db.SetDword(CITYDB_TABLE_TIME_ZONES, r, TIMEZONE_ID, zone.id);
    db.SetString(CITYDB_TABLE_TIME_ZONES, r, TIMEZONE_NAME, zone.name);
    // Copies CITYDB_TIMEZONE_INFO_SIZE raw bytes from the zone's TIME_ZONE_INFORMATION into a
    // blob; the cell receives the blob's file offset in Build.
    db.SetBlob(CITYDB_TABLE_TIME_ZONES, r, TIMEZONE_INFO, &zone.info, CITYDB_TIMEZONE_INFO_SIZE);
  }
  for (const CityDbAirport& airport : ById(contents.airports)) {
    const DWORD r = db.AddRecord(CITYDB_TABLE_AIRPORTS);
    db.SetDword(CITYDB_TABLE_AIRPORTS, r, AIRPORT_ID, airport.id);
    db.SetDword(CITYDB_TABLE_AIRPORTS, r, AIRPORT_LATITUDE, static_cast<DWORD>(airport.latitude));
    db.SetDword(CITYDB_TABLE_AIRPORTS, r, AIRPORT_LONGITUDE, static_cast<DWORD>(airport.longitude));
    db.SetDword(CITYDB_TABLE_AIRPORTS, r, AIRPORT_CITY, airport.city);
    db.SetString(CITYDB_TABLE_AIRPORTS, r, AIRPORT_CODE, airport.code);
    db.SetString(CITYDB_TABLE_AIRPORTS, r, AIRPORT_STATION_CODE, airport.stationCode);
  }
  // Build can throw std::length_error if any offset passes 4 GiB, and std::logic_error if the
  // finished image does not attach as a database.
  return db.Build();
}

// Returns true only when the stream is still good after the write. Any exception from
// BuildCitiesDb propagates to the caller.
bool WriteCitiesDb(const CityDbContents& contents, const std::filesystem::path& path) {
  const std::vector<BYTE> image = BuildCitiesDb(contents);
  std::error_code error;
  // The error_code overload does not throw. A failure to create the folder shows up only as a
  // failed open, and therefore a false return.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(file);
}
