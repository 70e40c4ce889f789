// What the cities database holds: its tables, the record fields the program reads by offset,
// the global column numbers and the indexes. The generator (tools/citydb) writes exactly this.
//
// Tables (record sizes in bytes):
//   0 cities        52: id @0, country id @4, state id @12, name @20, latitude @32 and
//                       longitude @36 (signed minutes of arc), time-zone id @40, area code @48
//   1 states        20: id @0, country id @4, name @12, short name @16
//   2 countries     20: id @0, name @4, short name @8, reference city id @12, dial code @16
//   3 city names     8: city id @0, name @4 (every name a city is found by)
//   4 code numbers   8: code number @0, city id @4
//   5 time zones    20: id @0, name @4, offset of a 172-byte TIME_ZONE_INFORMATION @16
//   6 airports      28: id @0, latitude @4, longitude @8, city id @16, code @20, station code @24
// Unlisted words are 0. Strings are offsets of UTF-16 text (0 = empty). Each table is stored
// in identifier order, so the identifier indexes need no order array.
#pragma once

#include "citydb/fast_db_format.h"

// {F652F1A9-0836-4CB1-89AF-3700848667B4}
inline constexpr GUID GUID_CitiesDatabase = {
    0xF652F1A9, 0x0836, 0x4CB1, {0x89, 0xAF, 0x37, 0x00, 0x84, 0x86, 0x67, 0xB4}};

enum : DWORD {
  CITYDB_TABLE_CITIES = 0,
  CITYDB_TABLE_STATES = 1,
  CITYDB_TABLE_COUNTRIES = 2,
  CITYDB_TABLE_CITY_NAMES = 3,
  CITYDB_TABLE_CODE_NUMBERS = 4,
  CITYDB_TABLE_TIME_ZONES = 5,
  CITYDB_TABLE_AIRPORTS = 6,
  CITYDB_TABLE_COUNT = 7,
};

// Field offsets.
enum : DWORD {
  CITY_ID = 0, CITY_COUNTRY = 4, CITY_STATE = 12, CITY_NAME = 20, CITY_LATITUDE = 32, CITY_LONGITUDE = 36,
  CITY_TIMEZONE = 40, CITY_AREA_CODE = 48, CITY_RECORD_SIZE = 52,
  STATE_ID = 0, STATE_COUNTRY = 4, STATE_NAME = 12, STATE_SHORT_NAME = 16, STATE_RECORD_SIZE = 20,
  COUNTRY_ID = 0, COUNTRY_NAME = 4, COUNTRY_SHORT_NAME = 8, COUNTRY_REFERENCE_CITY = 12, COUNTRY_DIAL_CODE = 16,
  COUNTRY_RECORD_SIZE = 20,
  CITY_NAME_CITY = 0, CITY_NAME_TEXT = 4, CITY_NAME_RECORD_SIZE = 8,
  CODE_NUMBER_VALUE = 0, CODE_NUMBER_CITY = 4, CODE_NUMBER_RECORD_SIZE = 8,
  TIMEZONE_ID = 0, TIMEZONE_NAME = 4, TIMEZONE_INFO = 16, TIMEZONE_RECORD_SIZE = 20,
  AIRPORT_ID = 0, AIRPORT_LATITUDE = 4, AIRPORT_LONGITUDE = 8, AIRPORT_CITY = 16, AIRPORT_CODE = 20,
  AIRPORT_STATION_CODE = 24, AIRPORT_RECORD_SIZE = 28,
};

// Global column numbers.
enum : DWORD {
  CITYDB_COL_CITY_ID = 0,
  CITYDB_COL_CITY_COUNTRY = 1,
  CITYDB_COL_CITY_NAME = 2,
  CITYDB_COL_CITY_STATE = 3,
  CITYDB_COL_STATE_ID = 4,
  CITYDB_COL_STATE_COUNTRY = 5,
  CITYDB_COL_STATE_NAME = 6,
  CITYDB_COL_STATE_SHORT_NAME = 7,
  CITYDB_COL_COUNTRY_ID = 8,
  CITYDB_COL_COUNTRY_NAME = 9,
  CITYDB_COL_COUNTRY_SHORT_NAME = 10,
  CITYDB_COL_CITY_NAME_CITY = 11,
  CITYDB_COL_CITY_NAME_TEXT = 12,
  CITYDB_COL_CODE_NUMBER_CITY = 13,
  CITYDB_COL_TIMEZONE_ID = 14,
  CITYDB_COL_TIMEZONE_NAME = 15,
  CITYDB_COL_AIRPORT_ID = 16,
  CITYDB_COL_AIRPORT_STATION_CODE = 17,
  CITYDB_COL_AIRPORT_CITY = 18,
  CITYDB_COL_AIRPORT_CODE = 19,
  CITYDB_COLUMN_COUNT = 20,
};

// Indexes (identifiers FDB_INDEX_ID(n)); names ignore case.
enum : DWORD {
  CITYDB_CITIES_BY_COUNTRY_NAME = FDB_INDEX_ID(0),   // country id, name
  CITYDB_CITIES_BY_STATE_NAME = FDB_INDEX_ID(1),     // state id, name
  CITYDB_CITIES_BY_NAME = FDB_INDEX_ID(2),
  CITYDB_STATES_BY_COUNTRY_NAME = FDB_INDEX_ID(3),   // country id, name
  CITYDB_STATES_BY_COUNTRY_SHORT = FDB_INDEX_ID(4),  // country id, short name
  CITYDB_COUNTRIES_BY_NAME = FDB_INDEX_ID(5),
  CITYDB_COUNTRIES_BY_SHORT_NAME = FDB_INDEX_ID(6),
  CITYDB_CITY_NAMES_BY_TEXT = FDB_INDEX_ID(7),
  CITYDB_CITIES_BY_ID = FDB_INDEX_ID(8),
  CITYDB_CODE_NUMBERS_BY_CITY = FDB_INDEX_ID(9),
  CITYDB_CITY_NAMES_BY_CITY = FDB_INDEX_ID(10),
  CITYDB_AIRPORTS_BY_CITY = FDB_INDEX_ID(11),
  CITYDB_AIRPORTS_BY_CODE = FDB_INDEX_ID(12),
  CITYDB_STATES_BY_ID = FDB_INDEX_ID(13),
  CITYDB_COUNTRIES_BY_ID = FDB_INDEX_ID(14),
  CITYDB_TIME_ZONES_BY_ID = FDB_INDEX_ID(15),
  CITYDB_AIRPORTS_BY_ID = FDB_INDEX_ID(16),
  CITYDB_INDEX_COUNT = 17,
};

// The one country chosen by state, whose short name picks the national weather service.
#define CITYDB_COUNTRY_UNITED_STATES 214u
// Identifiers from here on are custom cities, never database cities.
#define CITYDB_FIRST_CUSTOM_CITY 1000000000u

// The size of a stored time-zone block (TIME_ZONE_INFORMATION with 2-byte characters).
#define CITYDB_TIMEZONE_INFO_SIZE 172u
