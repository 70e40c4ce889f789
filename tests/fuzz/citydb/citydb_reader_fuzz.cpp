// Fuzz entry for the cities database reader: the input is a database file image. It is opened
// as the program opens its database (the cities schema checked) and searched the way the Add
// City pages, the city records and the Setup import search it; an image that is no cities
// database is also attached as a plain fast database and walked through every descriptor, with
// keys of the type each column declares. Every answer must be an answer or nothing, never a
// read outside the image.
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"

#include <win/text.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr DWORD kMostRecords = 24;
const char16_t* const kTexts[] = {u"", u"z", u"Z", u"SANTA CRUZ", u"LZ", u"\u0141", u"\u017d", u"6", u"M", u"Z\u00fc"};

volatile size_t g_sink;

void Touch(LPCWSTR text) { g_sink = g_sink + wcslen(text); }

// The program's own searches, over a database with the cities schema.
void SearchCities(const CCitiesDB& db) {
  for (DWORD table = 0; table < CITYDB_TABLE_COUNT; ++table) {
    const DWORD count = std::min(db.FastDbGetCount(table), kMostRecords);
    for (DWORD i = 0; i < count; ++i) {
      const BYTE* record = db.FastDbGetRecord(table, i);
      if (!record) continue;
      DWORD id = FdbRecordDword(record, 0);
      DWORD position = 0;
      g_sink = g_sink + (db.FastDbFind(table, &id, &position) != nullptr);
      if (table == CITYDB_TABLE_CITIES) {
        Touch(db.GetRecordString(record, CITY_NAME));
        Touch(db.GetRecordString(record, CITY_AREA_CODE));
        DWORD zone = FdbRecordDword(record, CITY_TIMEZONE);
        TIME_ZONE_INFORMATION info;
        g_sink = g_sink + db.FastDbGetTimeZone(zone, &info);
        const FDB_SEARCH_KEY byCity{FDB_MATCH_EQUAL, CITYDB_COL_AIRPORT_CITY, &id};
        DWORD first = 0;
        g_sink = g_sink + db.FastDbSearch(CITYDB_AIRPORTS_BY_CITY, &byCity, 1, &first);
        g_sink = g_sink + (db.FastDbFind(CITYDB_CODE_NUMBERS_BY_CITY, &id, nullptr) != nullptr);
      }
      if (table == CITYDB_TABLE_COUNTRIES) {
        const FDB_SEARCH_KEY keys[] = {{FDB_MATCH_EQUAL, CITYDB_COL_CITY_COUNTRY, &id},
                                       {FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME, u"B"}};
        DWORD first = 0;
        g_sink = g_sink + db.FastDbSearch(CITYDB_CITIES_BY_COUNTRY_NAME, keys, 2, &first);
        const FDB_SEARCH_KEY states[] = {{FDB_MATCH_EQUAL, CITYDB_COL_STATE_COUNTRY, &id},
                                         {FDB_MATCH_EQUAL, CITYDB_COL_STATE_SHORT_NAME, u"NY"}};
        g_sink = g_sink + db.FastDbSearch(CITYDB_STATES_BY_COUNTRY_SHORT, states, 2, &first);
      }
    }
  }
  for (const char16_t* text : kTexts) {
    const struct {
      DWORD index, column;
    } searches[] = {{CITYDB_CITY_NAMES_BY_TEXT, CITYDB_COL_CITY_NAME_TEXT},
                    {CITYDB_CITIES_BY_NAME, CITYDB_COL_CITY_NAME},
                    {CITYDB_AIRPORTS_BY_CODE, CITYDB_COL_AIRPORT_CODE},
                    {CITYDB_COUNTRIES_BY_NAME, CITYDB_COL_COUNTRY_NAME},
                    {CITYDB_COUNTRIES_BY_SHORT_NAME, CITYDB_COL_COUNTRY_SHORT_NAME}};
    for (const auto& s : searches) {
      const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, s.column, text};
      DWORD first = 0;
      const DWORD n = std::min(db.FastDbSearch(s.index, &key, 1, &first), kMostRecords);
      for (DWORD i = 0; i < n; ++i) {
        const BYTE* record = db.FastDbGetRecord(s.index, first + i);
        if (s.index == CITYDB_CITY_NAMES_BY_TEXT && record) {
          DWORD city = FdbRecordDword(record, CITY_NAME_CITY);
          Touch(db.GetRecordString(db.FastDbFind(CITYDB_TABLE_CITIES, &city, nullptr), CITY_NAME));
        }
      }
    }
  }
  CFastDBExternalFilter airports(&db);
  if (airports.Fill(CITYDB_TABLE_AIRPORTS, 0, std::min(db.FastDbGetCount(CITYDB_TABLE_AIRPORTS), kMostRecords), nullptr, 0))
    std::sort(airports.GetRecords(), airports.GetRecords() + airports.GetCount(),
              [](const BYTE* a, const BYTE* b) { return CompareRecordNames(a, b) < 0; });
}

// Any fast database, searched through every index with keys of the declared column types.
void WalkDescriptors(const CFastDB& db) {
  const DWORD indexes = std::min<DWORD>(db.GetIndexCount(), 32);
  for (DWORD i = 0; i < indexes; ++i) {
    FDB_INDEX index;
    if (!db.GetIndexInfo(i, &index)) continue;
    const DWORD id = FDB_INDEX_ID(i);
    const DWORD count = std::min(db.FastDbGetCount(id), kMostRecords);
    for (DWORD p = 0; p < count; ++p) db.FastDbGetRecord(id, p);
    for (DWORD k = 0; k < std::min<DWORD>(index.keyPartCount, 4); ++k) {
      FDB_KEYPART part;
      FDB_COLUMN column;
      if (!db.GetKeyPartInfo(i, k, &part) || !db.GetColumnInfo(part.column, &column)) continue;
      const bool number = column.type == FDB_TYPE_INT || column.type == FDB_TYPE_UINT;
      for (DWORD match = FDB_MATCH_LESS; match <= FDB_MATCH_PREFIX + 1; ++match) {
        DWORD value = match * 7;
        const FDB_SEARCH_KEY key{match, part.column, number ? static_cast<const void*>(&value) : kTexts[match % 10]};
        DWORD first = 0;
        g_sink = g_sink + db.FastDbSearch(id, &key, 1, &first);
      }
      if (k == 0) {
        DWORD value = 3;
        g_sink = g_sink + (db.FastDbFind(id, number ? static_cast<const void*>(&value) : u"Z", nullptr) != nullptr);
      }
    }
  }
  const DWORD tables = std::min<DWORD>(db.GetTableCount(), 16);
  for (DWORD t = 0; t < tables; ++t) {
    FDB_TABLE table;
    if (!db.GetTableInfo(t, &table)) continue;
    const DWORD count = std::min(db.FastDbGetCount(t), 4u);
    for (DWORD p = 0; p < count; ++p) {
      const BYTE* record = db.FastDbGetRecord(t, p);
      for (DWORD at = 0; record && at + 4 <= std::min<DWORD>(table.recordSize, 64); at += 4)
        Touch(db.GetRecordString(record, at));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  // The input lies at an allocation's start, aligned as a file read into memory is.
  const BYTE* image = data;
  CCitiesDB cities;
  if (cities.AttachImage(image, static_cast<DWORD>(size))) {
    SearchCities(cities);
    cities.Close();
  }
  CFastDB plain;
  if (plain.Attach(image, static_cast<DWORD>(size), &GUID_CitiesDatabase)) WalkDescriptors(plain);
  return 0;
}
