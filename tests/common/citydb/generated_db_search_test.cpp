// Searches over the database the build generates, each checked against a scan of the same
// records: case-ignoring prefixes of names and airport codes, every keypad key over the
// generated names, and a table searched through its default index.
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "fast_db_writer.h"
#include "temp_device.h"
#include "test_paths.h"

#include <win/text.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Each test gets its own device root holding a copy of the database the build produced, and opens
// db_ over that copy before the test body runs.
class GeneratedDbSearch : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    const auto path = device_.Root() / "Windows" / "data" / "Weather.db";
    std::filesystem::create_directories(path.parent_path());
    // Without overwrite options copy_file fails when the target already exists, so this relies on
    // every test starting from a fresh device root.
    std::filesystem::copy_file(qor::test::BuildOutput("data/Weather.db"), path);
    // A failed ASSERT in SetUp keeps the test body from running against an unopened database.
    ASSERT_TRUE(db_.Open());
  }

  // Records of an index found by a prefix, and the number a scan of its table finds.
  DWORD Search(DWORD index, DWORD column, LPCWSTR prefix, DWORD* first = nullptr) const {
    // One prefix key on one column; the search returns how many index records match and writes the
    // position of the first one to start.
    const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, column, prefix};
    DWORD start = 0;
    const DWORD n = db_.FastDbSearch(index, &key, 1, &start);
    if (first) *first = start;
    return n;
  }
  // Counts, by reading every record of the table in order, the strings at offset whose first
  // wcslen(prefix) characters equal the prefix with case ignored; the indexed search must reach
  // the same count.
  DWORD Scan(DWORD table, DWORD offset, LPCWSTR prefix) const {
    DWORD n = 0;
    const size_t length = wcslen(prefix);
    for (DWORD i = 0; i < db_.FastDbGetCount(table); ++i)
      n += _wcsnicmp(db_.GetRecordString(db_.FastDbGetRecord(table, i), offset), prefix, length) == 0;
    return n;
  }

  CCitiesDB db_;
};

TEST_F(GeneratedDbSearch, CaseIgnoringPrefixesFindWhatAScanFinds) {
  struct Case {
    DWORD index, column, table, offset;
    const char16_t* prefix;
  };
  // Each case pairs an index and column to search with the table and record offset to scan; the
  // lower-case copies of "Z" and "LZ" check that case is ignored both ways.
  const Case cases[] = {
      {CITYDB_CITY_NAMES_BY_TEXT, CITYDB_COL_CITY_NAME_TEXT, CITYDB_TABLE_CITY_NAMES, CITY_NAME_TEXT, u"Z"},
      {CITYDB_CITY_NAMES_BY_TEXT, CITYDB_COL_CITY_NAME_TEXT, CITYDB_TABLE_CITY_NAMES, CITY_NAME_TEXT, u"z"},
      {CITYDB_CITY_NAMES_BY_TEXT, CITYDB_COL_CITY_NAME_TEXT, CITYDB_TABLE_CITY_NAMES, CITY_NAME_TEXT, u"Z\u00fc"},
      {CITYDB_CITY_NAMES_BY_TEXT, CITYDB_COL_CITY_NAME_TEXT, CITYDB_TABLE_CITY_NAMES, CITY_NAME_TEXT, u"SANTA CRUZ"},
      {CITYDB_CITIES_BY_NAME, CITYDB_COL_CITY_NAME, CITYDB_TABLE_CITIES, CITY_NAME, u"Z"},
      {CITYDB_CITIES_BY_NAME, CITYDB_COL_CITY_NAME, CITYDB_TABLE_CITIES, CITY_NAME, u"SANTA CRUZ"},
      {CITYDB_AIRPORTS_BY_CODE, CITYDB_COL_AIRPORT_CODE, CITYDB_TABLE_AIRPORTS, AIRPORT_CODE, u"LZ"},
      {CITYDB_AIRPORTS_BY_CODE, CITYDB_COL_AIRPORT_CODE, CITYDB_TABLE_AIRPORTS, AIRPORT_CODE, u"lz"},
  };
  for (const Case& c : cases) {
    // The trace names the prefix, so a failure shows which case it came from.
    SCOPED_TRACE(Narrow(c.prefix));
    DWORD first = 0;
    const DWORD n = Search(c.index, c.column, c.prefix, &first);
    // Requiring a non-zero count keeps the comparison with the scan from passing trivially at zero
    // matches.
    EXPECT_GT(n, 0u);
    EXPECT_EQ(n, Scan(c.table, c.offset, c.prefix));
    if (n) {
      // The record at position first of the index is read with the string field of the case's
      // table.
      LPCWSTR found = db_.GetRecordString(db_.FastDbGetRecord(c.index, first), c.table == CITYDB_TABLE_CITIES ? CITY_NAME
                                                                          : c.table == CITYDB_TABLE_AIRPORTS
                                                                              ? AIRPORT_CODE
                                                                              : CITY_NAME_TEXT);
      // The first record the search reports must itself start with the prefix, so start points
      // into the matched run and not just near it.
      EXPECT_EQ(_wcsnicmp(found, c.prefix, wcslen(c.prefix)), 0) << Narrow(found);
    }
  }
  // The names that must be there, typed as the input panel types them.
  auto firstName = [&](LPCWSTR prefix) {
    DWORD first = 0;
    // Gives an empty string when nothing matches, so the checks below fail showing an empty value.
    return Search(CITYDB_CITY_NAMES_BY_TEXT, CITYDB_COL_CITY_NAME_TEXT, prefix, &first)
               ? std::u16string(db_.GetRecordString(db_.FastDbGetRecord(CITYDB_CITY_NAMES_BY_TEXT, first), CITY_NAME_TEXT))
               : std::u16string();
  };
  // The prefix is typed in capitals with the umlaut, yet it must reach the stored mixed-case name.
  EXPECT_EQ(firstName(u"Z\u00fcRICH"), u"Z\u00fcrich");
  // Only the first ten characters are compared, because the first match may carry more text after
  // "Santa Cruz".
  EXPECT_EQ(firstName(u"SANTA CRUZ").substr(0, 10), u"Santa Cruz");
}

// The generated file has no keypad index; one built over its names shows the keypad prefix for
// every key at the database's size.
TEST_F(GeneratedDbSearch, EveryKeypadKeyOverTheGeneratedNames) {
  // The writer builds an image in memory: one table, one string column, and an index keyed by
  // keypad over that column.
  FastDbWriter writer(GUID_CitiesDatabase);
  writer.AddTable(8);
  writer.AddColumn(0, 4, FDB_TYPE_STRING);
  const DWORD byKeypad = writer.AddIndex(0, {{0, FDB_KEY_KEYPAD}});
  std::vector<std::u16string> names;
  // Every name of the generated table is kept in names and also copied into a new record of the
  // built table.
  for (DWORD i = 0; i < db_.FastDbGetCount(CITYDB_TABLE_CITY_NAMES); ++i) {
    names.emplace_back(db_.GetRecordString(db_.FastDbGetRecord(CITYDB_TABLE_CITY_NAMES, i), CITY_NAME_TEXT));
    writer.SetString(0, writer.AddRecord(0), 4, names.back());
  }
  const std::vector<BYTE> image = writer.Build();
  // keypad is declared after image, so it is destroyed first and never outlives the bytes it was
  // attached to.
  CFastDB keypad;
  ASSERT_TRUE(keypad.Attach(image.data(), static_cast<DWORD>(image.size()), &GUID_CitiesDatabase));
  // Entry k holds the letters of keypad key k + 2.
  const char* const keys[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  for (int k = 0; k < 8; ++k) {
    // typed begins with the key's digit and then takes each letter in both cases; for k = 0 it
    // becomes "2aAbBcC".
    std::u16string typed(1, static_cast<char16_t>(u'2' + k));
    for (const char* c = keys[k]; *c; ++c) typed += {static_cast<char16_t>(*c), static_cast<char16_t>(*c - 'a' + 'A')};
    DWORD expected = 0;
    // The expected count is found without the index: names whose first character KeypadCompareN
    // matches against typed.
    for (const std::u16string& name : names) expected += KeypadCompareN(name.c_str(), typed.c_str(), 1) == 0;
    // Every key must cover at least one generated name, otherwise the search checks would compare
    // zeros.
    EXPECT_GT(expected, 0u) << "key " << k + 2;
    // The digit, each lower-case letter and each upper-case letter must each, as a one-character
    // prefix, find the same count.
    for (char16_t one : typed) {
      const char16_t prefix[] = {one, 0};
      const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, 0, prefix};
      DWORD first = 0;
      EXPECT_EQ(keypad.FastDbSearch(byKeypad, &key, 1, &first), expected) << "key " << k + 2 << " as " << static_cast<char>(one);
    }
  }
}

TEST_F(GeneratedDbSearch, ATableIsSearchedThroughItsDefaultIndex) {
  DWORD first = 0;
  // Starts from the name record of Zürich, found through the names index.
  ASSERT_GT(Search(CITYDB_CITY_NAMES_BY_TEXT, CITYDB_COL_CITY_NAME_TEXT, u"Z\u00fcrich", &first), 0u);
  // The name record's CITY_NAME_CITY field holds the id of the city it names.
  DWORD id = FdbRecordDword(db_.FastDbGetRecord(CITYDB_CITY_NAMES_BY_TEXT, first), CITY_NAME_CITY);
  const FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, CITYDB_COL_CITY_ID, &id};
  // The table number is passed where an index would go, so the search runs over the table's
  // default index; an id must match exactly one city.
  ASSERT_EQ(db_.FastDbSearch(CITYDB_TABLE_CITIES, &key, 1, &first), 1u);
  const BYTE* city = db_.FastDbGetRecord(CITYDB_TABLE_CITIES, first);
  // A lookup by id must give the very same record pointer as the search.
  EXPECT_EQ(city, db_.FastDbFind(CITYDB_TABLE_CITIES, &id, nullptr));
  EXPECT_EQ(std::u16string(db_.GetRecordString(city, CITY_NAME)), u"Z\u00fcrich");
  // us is the country id whose record must carry the short name "US".
  const DWORD us = 214;
  const FDB_SEARCH_KEY country{FDB_MATCH_EQUAL, CITYDB_COL_COUNTRY_ID, &us};
  ASSERT_EQ(db_.FastDbSearch(CITYDB_TABLE_COUNTRIES, &country, 1, &first), 1u);
  EXPECT_EQ(Narrow(db_.GetRecordString(db_.FastDbGetRecord(CITYDB_TABLE_COUNTRIES, first), COUNTRY_SHORT_NAME)), "US");
}

}  // namespace
