// The fast database reader: header checks, damaged files, every match kind, prefixes with
// each compare flag, keypad weights, multi-key ranges, and the cities schema's lookups.
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "fast_db_writer.h"
#include "small_cities_db.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const GUID kOtherGuid = {0x01020304, 0x0506, 0x0708, {1, 2, 3, 4, 5, 6, 7, 8}};

// One table of {number @0, text @4}, indexed by number, by text ordinal, ignoring case and by
// keypad weight.
struct WordsDb {
  std::vector<BYTE> image;
  CFastDB db;
  DWORD byNumber = 0, byText = 0, byTextNoCase = 0, byKeypad = 0;

  explicit WordsDb(const std::vector<std::pair<LONG, std::u16string>>& rows) {
    FastDbWriter w(GUID_CitiesDatabase);
    w.AddTable(8);
    w.AddColumn(0, 0, FDB_TYPE_INT);
    w.AddColumn(0, 4, FDB_TYPE_STRING);
    byNumber = w.AddIndex(0, {{0, 0}});
    byText = w.AddIndex(0, {{1, 0}});
    byTextNoCase = w.AddIndex(0, {{1, FDB_KEY_IGNORE_CASE}});
    byKeypad = w.AddIndex(0, {{1, FDB_KEY_KEYPAD}});
    for (const auto& [number, text] : rows) {
      const DWORD r = w.AddRecord(0);
      w.SetDword(0, r, 0, static_cast<DWORD>(number));
      w.SetString(0, r, 4, text);
    }
    image = w.Build();
    EXPECT_TRUE(db.Attach(image.data(), static_cast<DWORD>(image.size()), &GUID_CitiesDatabase));
  }

  std::vector<std::u16string> Search(DWORD index, DWORD match, DWORD column, const void* key) const {
    FDB_SEARCH_KEY k{match, column, key};
    DWORD first = 0;
    const DWORD n = db.FastDbSearch(index, &k, 1, &first);
    std::vector<std::u16string> found;
    for (DWORD i = 0; i < n; ++i) found.emplace_back(db.GetRecordString(db.FastDbGetRecord(index, first + i), 4));
    return found;
  }
};

using Words = std::vector<std::u16string>;

void PutDword(std::vector<BYTE>& image, size_t at, DWORD value) { std::memcpy(image.data() + at, &value, 4); }

TEST(FastDbHeader, RefusesForeignOrDamagedHeaders) {
  WordsDb words({{1, u"a"}});
  const std::vector<BYTE> good = words.image;
  struct Case {
    const char* what;
    size_t at;
    DWORD value;
  };
  const Case cases[] = {
      {"version 6", 4, 6},
      {"version 8", 4, 8},
      {"magic", 0, 0x21424447},
      {"guid", 8, 0xF652F1AA},
      {"table count beyond the file", 24, 100000},
      {"index table out of range", 40 + 16 + 4, 7},
      {"table data beyond the file", 40 + 8, 0x10000000},
      // Descriptors at 40: the table (16 bytes), four indexes (16 each: order array, table, first
      // key part, key part count), two columns (8 each: offset, type), then the key parts.
      {"an index's order array past the end of the file", 56 + 16, 0xFFFFFF00},
      {"an index's order array running past the end of the file", 56 + 16, 0},
      {"a key column past the end of its records", 120 + 8, 6},
      {"a key part of a column that does not exist", 136 + 12 + 4, 2},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> image = good;
    // 0 stands for the last word of the file: an array of one entry there would fit; at its
    // second-to-last byte it runs past the end.
    PutDword(image, c.at, c.value ? c.value : static_cast<DWORD>(image.size() - 2));
    CFastDB db;
    EXPECT_FALSE(db.Attach(image.data(), static_cast<DWORD>(image.size()), &GUID_CitiesDatabase)) << c.what;
    EXPECT_EQ(db.FastDbGetCount(0), 0u) << c.what;
  }
  CFastDB db;
  EXPECT_FALSE(db.Attach(good.data(), 39, &GUID_CitiesDatabase));
  EXPECT_FALSE(db.Attach(good.data(), static_cast<DWORD>(good.size()), &kOtherGuid));
  EXPECT_FALSE(db.Attach(good.data(), static_cast<DWORD>(good.size()), nullptr));
  EXPECT_TRUE(db.Attach(good.data(), static_cast<DWORD>(good.size()), &GUID_CitiesDatabase));
  EXPECT_EQ(db.FastDbGetCount(0), 1u);
  EXPECT_EQ(db.FastDbGetCount(1), 0u);
  EXPECT_EQ(db.FastDbGetCount(0x10004), 0u);
  EXPECT_EQ(db.FastDbGetRecord(0, 1), nullptr);
}

TEST(FastDbHeader, ByteLayoutOfTheHeader) {
  WordsDb words({{1, u"a"}});
  const std::vector<BYTE>& image = words.image;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), 4), "FDB!");
  EXPECT_EQ(FdbReadDword(image.data() + 4), 7u);
  const BYTE guid[16] = {0xA9, 0xF1, 0x52, 0xF6, 0x36, 0x08, 0xB1, 0x4C, 0x89, 0xAF, 0x37, 0x00, 0x84, 0x86, 0x67, 0xB4};
  EXPECT_EQ(std::memcmp(image.data() + 8, guid, 16), 0);
  EXPECT_EQ(FdbReadDword(image.data() + 24), 1u);  // tables
  EXPECT_EQ(FdbReadDword(image.data() + 28), 4u);  // indexes
  EXPECT_EQ(FdbReadDword(image.data() + 32), 2u);  // columns
}

TEST(FastDbDamage, BadOrderEntriesAndStringOffsetsGiveNothing) {
  WordsDb words({{1, u"b"}, {2, u"a"}, {3, u"c"}});
  std::vector<BYTE> image = words.image;
  // The text index's order array: its first entry now points into the middle of a record.
  const DWORD orderOffset = FdbReadDword(image.data() + 40 + 16 + 16);
  PutDword(image, orderOffset, FdbReadDword(image.data() + orderOffset) + 2);
  // The first record's text: an odd offset, then one past the end.
  const DWORD data = FdbReadDword(image.data() + 40);
  CFastDB db;
  ASSERT_TRUE(db.Attach(image.data(), static_cast<DWORD>(image.size()), &GUID_CitiesDatabase));
  FDB_SEARCH_KEY key{FDB_MATCH_AT_LEAST, 1, u"a"};
  DWORD first = 0;
  EXPECT_EQ(db.FastDbSearch(words.byText, &key, 1, &first), 0u);
  EXPECT_EQ(db.FastDbGetRecord(words.byText, 0), nullptr);
  // Entries that name the place just past the table's last record, and a place past the file.
  for (DWORD past : {data + 3 * 8, static_cast<DWORD>(image.size() + 8)}) {
    PutDword(image, orderOffset + 4, past);
    EXPECT_EQ(db.FastDbGetRecord(words.byText, 1), nullptr) << past;
  }
  EXPECT_EQ(db.FastDbSearch(words.byText, &key, 1, &first), 0u);
  PutDword(image, data + 4, 41);
  EXPECT_STREQ(reinterpret_cast<const char*>(db.GetRecordString(db.FastDbGetRecord(0, 0), 4)), "");
  PutDword(image, data + 4, static_cast<DWORD>(image.size()));
  EXPECT_EQ(db.GetRecordString(db.FastDbGetRecord(0, 0), 4), std::u16string(u""));
  // A text that runs to the end of the file without its terminator.
  PutDword(image, data + 4, static_cast<DWORD>(image.size() - 2));
  image[image.size() - 2] = 'x';
  EXPECT_EQ(db.GetRecordString(db.FastDbGetRecord(0, 0), 4), std::u16string(u""));
}

TEST(FastDbSearch, EveryMatchKindOnSignedNumbers) {
  WordsDb words({{5, u"e"}, {-3, u"m"}, {0, u"z"}, {5, u"f"}, {9, u"n"}, {-10, u"t"}});
  // Sorted: -10 -3 0 5 5 9
  struct Case {
    DWORD match;
    LONG key;
    DWORD first, count;
  };
  const Case cases[] = {
      {FDB_MATCH_LESS, 5, 0, 3},      {FDB_MATCH_AT_MOST, 5, 0, 5},   {FDB_MATCH_EQUAL, 5, 3, 2},
      {FDB_MATCH_AT_LEAST, 5, 3, 3},  {FDB_MATCH_GREATER, 5, 5, 1},   {FDB_MATCH_EQUAL, 100, 6, 0},
      {FDB_MATCH_EQUAL, -100, 0, 0},  {FDB_MATCH_LESS, -3, 0, 1},     {FDB_MATCH_GREATER, -11, 0, 6},
  };
  for (const Case& c : cases) {
    FDB_SEARCH_KEY key{c.match, 0, &c.key};
    DWORD first = 99;
    const DWORD n = words.db.FastDbSearch(words.byNumber, &key, 1, &first);
    EXPECT_EQ(n, c.count) << c.match << " " << c.key;
    if (n) {
      EXPECT_EQ(first, c.first) << c.match << " " << c.key;
    }
  }
  FDB_SEARCH_KEY bad{6, 0, &cases[0].key};
  DWORD first = 0;
  EXPECT_EQ(words.db.FastDbSearch(words.byNumber, &bad, 1, &first), 0u);
  FDB_SEARCH_KEY noColumn{FDB_MATCH_EQUAL, 5, &cases[0].key};
  EXPECT_EQ(words.db.FastDbSearch(words.byNumber, &noColumn, 1, &first), 0u);
  // A column the index does not sort by.
  FDB_SEARCH_KEY otherColumn{FDB_MATCH_EQUAL, 1, u"e"};
  EXPECT_EQ(words.db.FastDbSearch(words.byNumber, &otherColumn, 1, &first), 0u);
  FDB_SEARCH_KEY prefixOnNumber{FDB_MATCH_PREFIX, 0, &cases[0].key};
  EXPECT_EQ(words.db.FastDbSearch(words.byNumber, &prefixOnNumber, 1, &first), 0u);
}

TEST(FastDbSearch, PrefixesFollowTheKeyPartsFlags) {
  WordsDb words({{1, u"Ac"}, {2, u"Abc"}, {3, u"ab"}, {4, u"Ab"}, {5, u"B"}, {6, u"Mosbach"}, {7, u"Nor"}});
  EXPECT_EQ(words.Search(words.byText, FDB_MATCH_PREFIX, 1, u"Ab"), (Words{u"Ab", u"Abc"}));
  EXPECT_EQ(words.Search(words.byTextNoCase, FDB_MATCH_PREFIX, 1, u"ab").size(), 3u);
  EXPECT_EQ(words.Search(words.byText, FDB_MATCH_PREFIX, 1, u"").size(), 7u);
  EXPECT_EQ(words.Search(words.byText, FDB_MATCH_PREFIX, 1, u"x").size(), 0u);
  // Keypad: "667" is M-O-S (and N-O-R), typed or spelled.
  EXPECT_EQ(words.Search(words.byKeypad, FDB_MATCH_PREFIX, 1, u"667").size(), 2u);
  EXPECT_EQ(words.Search(words.byKeypad, FDB_MATCH_PREFIX, 1, u"Mos").size(), 2u);
  const std::u16string longPrefix(100, u'A');
  EXPECT_EQ(words.Search(words.byText, FDB_MATCH_PREFIX, 1, longPrefix.c_str()).size(), 0u);
}

// A prefix is bounded by the index's own comparison. Raising its last character ("Z" -> "[",
// "\u0141" -> "\u0142") gives a bound that a case-folding index sorts below the names it should
// keep, and for a keypad index a letter raised to the next letter of its own key.
TEST(FastDbSearch, CaseIgnoringPrefixesFindEveryName) {
  WordsDb words({{1, u"Zagreb"}, {2, u"zebra"}, {3, u"Z\u00fcrich"}, {4, u"Santa Cruz"}, {5, u"Santa Cruz de Tenerife"},
                 {6, u"Santa Clara"}, {7, u"\u0141\u00f3d\u017a"}, {8, u"\u0142eba"}, {9, u"\u017dilina"},
                 {10, u"\u017eatec"}, {11, u"\u0160iauliai"}, {12, u"Lz\u00e9"}, {13, u"LZIB"}, {14, u"Yverdon"},
                 {15, u"["}, {16, u"Mosbach"}});
  struct Case {
    const char16_t* prefix;
    Words found;
  };
  const Case cases[] = {
      {u"Z", {u"Zagreb", u"zebra", u"Z\u00fcrich"}},
      {u"z", {u"Zagreb", u"zebra", u"Z\u00fcrich"}},
      {u"Z\u00fc", {u"Z\u00fcrich"}},
      {u"Z\u00dc", {u"Z\u00fcrich"}},
      {u"SANTA CRUZ", {u"Santa Cruz", u"Santa Cruz de Tenerife"}},
      {u"santa c", {u"Santa Clara", u"Santa Cruz", u"Santa Cruz de Tenerife"}},
      {u"LZ", {u"Lz\u00e9", u"LZIB"}},
      {u"\u0141", {u"\u0142eba", u"\u0141\u00f3d\u017a"}},
      {u"\u017d", {u"\u017eatec", u"\u017dilina"}},
      {u"\u0160", {u"\u0160iauliai"}},
      {u"Y", {u"Yverdon"}},
      {u"[", {u"["}},
      {u"Zx", {}},
  };
  for (const Case& c : cases) {
    Words found = words.Search(words.byTextNoCase, FDB_MATCH_PREFIX, 1, c.prefix);
    Words expected = c.found;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << std::string(c.prefix, c.prefix + std::char_traits<char16_t>::length(c.prefix));
  }
  // Ordinal: case counts, and "Z" still keeps "Z\u00fcrich" and "Zagreb" but not "zebra".
  EXPECT_EQ(words.Search(words.byText, FDB_MATCH_PREFIX, 1, u"Z"), (Words{u"Zagreb", u"Z\u00fcrich"}));
}

// Every key of the keypad, typed as its digit or as any of its letters in either case, finds the
// names whose first letter is on that key.
TEST(FastDbSearch, KeypadPrefixesForEveryKey) {
  const std::vector<std::pair<LONG, std::u16string>> towns = {
      {1, u"Aachen"}, {2, u"Bonn"},    {3, u"Chur"},   {4, u"Dover"},  {5, u"Essen"},  {6, u"Faro"},   {7, u"Genf"},
      {8, u"Hull"},   {9, u"Ingolstadt"}, {10, u"Jena"}, {11, u"Kiel"}, {12, u"Lyon"},  {13, u"Mainz"}, {14, u"Nice"},
      {15, u"Oslo"},  {16, u"Paris"},  {17, u"Quito"}, {18, u"Rome"},   {19, u"Sion"},  {20, u"Turin"}, {21, u"Ulm"},
      {22, u"Vaduz"}, {23, u"Wien"},   {24, u"Xanten"}, {25, u"York"},  {26, u"Zug"},   {27, u" Space"}, {28, u"1st"}};
  WordsDb words(towns);
  const char* const keys[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  for (int k = 0; k < 8; ++k) {
    Words expected;
    for (const auto& town : towns)
      if (std::strchr(keys[k], std::tolower(static_cast<char>(town.second[0])))) expected.push_back(town.second);
    std::sort(expected.begin(), expected.end());
    std::u16string typed;
    typed += static_cast<char16_t>(u'2' + k);
    for (const char* c = keys[k]; *c; ++c) {
      typed += static_cast<char16_t>(*c);
      typed += static_cast<char16_t>(*c - 'a' + 'A');
    }
    for (char16_t one : typed) {
      const char16_t prefix[] = {one, 0};
      Words found = words.Search(words.byKeypad, FDB_MATCH_PREFIX, 1, prefix);
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected) << "key " << (k + 2) << " typed as " << static_cast<char>(one);
    }
  }
  EXPECT_EQ(words.Search(words.byKeypad, FDB_MATCH_PREFIX, 1, u"98"), (Words{u"Zug"}));
  EXPECT_EQ(words.Search(words.byKeypad, FDB_MATCH_PREFIX, 1, u"Zu"), (Words{u"Zug"}));
  EXPECT_EQ(words.Search(words.byKeypad, FDB_MATCH_PREFIX, 1, u"0"), (Words{u" Space"}));
  EXPECT_EQ(words.Search(words.byKeypad, FDB_MATCH_PREFIX, 1, u"1"), (Words{u"1st"}));
}

TEST(FastDbKeypad, WeightsOfLettersDigitsAndPunctuation) {
  EXPECT_EQ(KeypadCompare(u"Mos", u"667"), 0);
  EXPECT_EQ(KeypadCompare(u"St. Louis", u"781056847"), 0);
  EXPECT_EQ(KeypadCompare(u"a:b", u"2:2"), 0);
  EXPECT_EQ(KeypadCompare(u"-", u"."), 0);
  EXPECT_EQ(KeypadCompare(u"\u00e9", u"1"), 0);
  EXPECT_LT(KeypadCompare(u"Mo", u"Mos"), 0);
  EXPECT_GT(KeypadCompare(u"w", u"t"), 0);
}

class CitiesDbTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    image_ = BuildCitiesDb(qor::test::SmallCitiesDb());
    ASSERT_TRUE(db_.Attach(image_.data(), static_cast<DWORD>(image_.size()), &GUID_CitiesDatabase));
  }
  std::vector<BYTE> image_;
  CFastDB db_;
};

TEST_F(CitiesDbTest, TablesFoundByIdThroughTheirDefaultIndex) {
  EXPECT_EQ(db_.GetTableCount(), 7u);
  const DWORD munich = 6, us = 214, missouri = 6, chicago = 3, missing = 77;
  const BYTE* city = db_.FastDbFind(0, &munich, nullptr);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(db_.GetRecordString(city, 20), std::u16string(u"Munich"));
  EXPECT_EQ(db_.GetRecordString(city, 48), std::u16string(u"89"));
  EXPECT_EQ(FdbRecordLong(city, 32), 2888);
  EXPECT_EQ(FdbRecordDword(city, 4), 74u);
  const BYTE* country = db_.FastDbFind(2, &us, nullptr);
  ASSERT_NE(country, nullptr);
  EXPECT_EQ(db_.GetRecordString(country, 4), std::u16string(u"United States"));
  EXPECT_EQ(db_.GetRecordString(country, 8), std::u16string(u"US"));
  EXPECT_EQ(db_.GetRecordString(country, 16), std::u16string(u"+1"));
  const BYTE* state = db_.FastDbFind(1, &missouri, nullptr);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(db_.GetRecordString(state, 12), std::u16string(u"Missouri"));
  EXPECT_EQ(db_.GetRecordString(state, 16), std::u16string(u"MO"));
  EXPECT_EQ(db_.FastDbFind(0, &missing, nullptr), nullptr);
  EXPECT_EQ(db_.FastDbFind(3, &munich, nullptr), nullptr);  // a table without a default index
  TIME_ZONE_INFORMATION zone{};
  ASSERT_TRUE(db_.FastDbGetTimeZone(chicago, &zone));
  EXPECT_EQ(zone.Bias, 360);
  EXPECT_EQ(zone.DaylightBias, -60);
  EXPECT_FALSE(db_.FastDbGetTimeZone(0, &zone));
  EXPECT_FALSE(db_.FastDbGetTimeZone(missing, &zone));
}

// A table number is searched through the table's default index, as FastDbFind finds by it.
TEST_F(CitiesDbTest, ASearchGivenATableGoesThroughItsDefaultIndex) {
  const DWORD munich = 6, us = 214, fromId = 10;
  DWORD first = 99;
  const FDB_SEARCH_KEY city{FDB_MATCH_EQUAL, CITYDB_COL_CITY_ID, &munich};
  ASSERT_EQ(db_.FastDbSearch(CITYDB_TABLE_CITIES, &city, 1, &first), 1u);
  EXPECT_EQ(db_.FastDbGetRecord(CITYDB_TABLE_CITIES, first), db_.FastDbFind(CITYDB_TABLE_CITIES, &munich, nullptr));
  EXPECT_EQ(db_.GetRecordString(db_.FastDbGetRecord(CITYDB_TABLE_CITIES, first), CITY_NAME), std::u16string(u"Munich"));
  const FDB_SEARCH_KEY later{FDB_MATCH_AT_LEAST, CITYDB_COL_CITY_ID, &fromId};
  ASSERT_EQ(db_.FastDbSearch(CITYDB_TABLE_CITIES, &later, 1, &first), 4u);  // 10 to 13
  EXPECT_EQ(FdbRecordDword(db_.FastDbGetRecord(CITYDB_TABLE_CITIES, first), CITY_ID), 10u);
  const FDB_SEARCH_KEY country{FDB_MATCH_EQUAL, CITYDB_COL_COUNTRY_ID, &us};
  ASSERT_EQ(db_.FastDbSearch(CITYDB_TABLE_COUNTRIES, &country, 1, &first), 1u);
  EXPECT_EQ(db_.GetRecordString(db_.FastDbGetRecord(CITYDB_TABLE_COUNTRIES, first), COUNTRY_NAME),
            std::u16string(u"United States"));
  // A table without a default index, and a column its default index does not sort by.
  const FDB_SEARCH_KEY name{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, u"M"};
  EXPECT_EQ(db_.FastDbSearch(CITYDB_TABLE_CITY_NAMES, &name, 1, &first), 0u);
  const FDB_SEARCH_KEY byName{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME, u"M"};
  EXPECT_EQ(db_.FastDbSearch(CITYDB_TABLE_CITIES, &byName, 1, &first), 0u);
}

TEST_F(CitiesDbTest, NamedIndexesOfTheSchema) {
  auto names = [&](DWORD index, const std::vector<FDB_SEARCH_KEY>& keys, DWORD nameOffset) {
    DWORD first = 0;
    const DWORD n = db_.FastDbSearch(index, keys.data(), static_cast<DWORD>(keys.size()), &first);
    Words found;
    for (DWORD i = 0; i < n; ++i) found.emplace_back(db_.GetRecordString(db_.FastDbGetRecord(index, first + i), nameOffset));
    return found;
  };
  const DWORD us = 214, germany = 74, missouri = 6;
  EXPECT_EQ(names(0x10000, {{2, 1, &germany}, {5, 2, u"b"}}, 20), (Words{u"Berlin", u"Bonn", u"Bremen"}));
  EXPECT_EQ(names(0x10000, {{2, 1, &germany}, {2, 2, u"BONN"}}, 20), (Words{u"Bonn"}));
  EXPECT_EQ(names(0x10001, {{2, 3, &missouri}}, 20), (Words{u"Kansas City", u"St. Louis"}));
  EXPECT_EQ(names(0x10003, {{2, 5, &us}}, 12), (Words{u"Missouri", u"New York"}));
  EXPECT_EQ(names(0x10004, {{2, 5, &us}, {2, 7, u"ny"}}, 12), (Words{u"New York"}));
  EXPECT_EQ(names(0x10005, {{5, 9, u"g"}}, 4), (Words{u"Germany"}));
  EXPECT_EQ(names(0x10006, {{2, 10, u"us"}}, 4), (Words{u"United States"}));
  EXPECT_EQ(names(0x10007, {{5, 12, u"m"}}, 4), (Words{u"Mosbach", u"Munich", u"M\u00fcnchen"}));
  EXPECT_EQ(names(0x10007, {{5, 12, u"big"}}, 4), (Words{u"Big Apple"}));
  EXPECT_EQ(names(0x1000C, {{5, 19, u"k"}}, 20), (Words{u"KJFK", u"KSTL"}));
  EXPECT_EQ(db_.FastDbGetCount(0x10002), 13u);
  EXPECT_EQ(db_.GetRecordString(db_.FastDbGetRecord(0x10002, 0), 20), std::u16string(u"Aachen"));
  const DWORD stLouis = 3;
  DWORD position = 0;
  const BYTE* code = db_.FastDbFind(0x10009, &stLouis, &position);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(FdbRecordDword(code, 0), 63101u);
  FDB_SEARCH_KEY byCity{2, 18, &stLouis};
  DWORD first = 0;
  ASSERT_EQ(db_.FastDbSearch(0x1000B, &byCity, 1, &first), 1u);
  EXPECT_EQ(db_.GetRecordString(db_.FastDbGetRecord(0x1000B, first), 20), std::u16string(u"KSTL"));
}

TEST_F(CitiesDbTest, AirportArraySortedByNameHasTheCodeIndexOrder) {
  CCitiesDB cities;
  const auto path = qor::test::WriteProgramCitiesDb(device_.Root(), qor::test::SmallCitiesDb());
  ASSERT_TRUE(cities.Open());
  CFastDBExternalFilter airports(&cities);
  ASSERT_TRUE(airports.Fill(6, 0, cities.FastDbGetCount(6), nullptr, 0));
  ASSERT_EQ(airports.GetCount(), 3u);
  std::sort(airports.GetRecords(), airports.GetRecords() + airports.GetCount(),
            [](const BYTE* a, const BYTE* b) { return CompareRecordNames(a, b) < 0; });
  for (DWORD i = 0; i < airports.GetCount(); ++i) EXPECT_EQ(airports.GetAt(i), cities.FastDbGetRecord(0x1000C, i));
  // A filter may drop records or hand back others.
  auto onlyUnitedStates = [](const BYTE* record, LPARAM) -> const BYTE* {
    return FdbRecordDword(record, 4) == 214 ? record : nullptr;
  };
  ASSERT_TRUE(airports.Fill(0x10002, 0, 100, onlyUnitedStates, 0));
  EXPECT_EQ(airports.GetCount(), 5u);
  EXPECT_LT(CompareRecordNames(nullptr, cities.FastDbGetRecord(0, 0)), 0);
  EXPECT_EQ(CompareRecordNames(nullptr, nullptr), 0);
}

TEST_F(CitiesDbTest, OpenFindsTheProgramsFileAndRefusesAForeignOne) {
  CCitiesDB cities;
  EXPECT_FALSE(cities.Open());
  EXPECT_EQ(GetCitiesDbBase(), nullptr);
  const auto path = qor::test::WriteProgramCitiesDb(device_.Root(), qor::test::SmallCitiesDb());
  ASSERT_TRUE(cities.Open());
  EXPECT_EQ(GetCitiesDbBase(), cities.GetBase());
  cities.Close();
  // The same bytes under another database identifier.
  FastDbWriter foreign(kOtherGuid);
  foreign.AddTable(4);
  const auto bytes = foreign.Build();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  EXPECT_FALSE(cities.Open());
  EXPECT_FALSE(cities.IsOpen());
}

// Where the descriptors of a file with the cities schema lie: 7 tables, 17 indexes, 20 columns.
constexpr size_t kTableAt = 40, kIndexAt = kTableAt + 16 * 7, kColumnAt = kIndexAt + 16 * 17,
                 kKeyPartAt = kColumnAt + 8 * 20;

// The program reads records by the schema's offsets and passes integer keys for the integer
// columns: a file that says otherwise is not opened, however sound its layout is.
TEST_F(CitiesDbTest, OpenRefusesAFileThatDiffersFromTheSchemaItIsReadBy) {
  struct Case {
    const char* what;
    size_t at;
    DWORD value;
  };
  const DWORD keyParts9 = FdbReadDword(image_.data() + kIndexAt + 16 * 9 + 8);
  const Case cases[] = {
      {"the city's country id column declared a string", kColumnAt + 8 * 1 + 4, FDB_TYPE_STRING},
      {"the city name column declared a number", kColumnAt + 8 * 2 + 4, FDB_TYPE_UINT},
      {"the city name column at another offset", kColumnAt + 8 * 2, 0},
      {"city records shorter than 52 bytes", kTableAt + 4, 32},
      {"airport records shorter than 28 bytes", kTableAt + 16 * 6 + 4, 20},
      {"the names-by-text index over the code numbers", kIndexAt + 16 * 7 + 4, CITYDB_TABLE_CODE_NUMBERS},
      {"the cities' default index by name", kTableAt + 12, CITYDB_CITIES_BY_NAME},
      {"the code numbers' city index keyed by a string", kKeyPartAt + 12 * keyParts9 + 4, CITYDB_COL_CITY_NAME_TEXT},
  };
  {
    CCitiesDB sound;
    EXPECT_TRUE(sound.AttachImage(image_.data(), static_cast<DWORD>(image_.size())));
  }
  for (const Case& c : cases) {
    std::vector<BYTE> image = image_;
    PutDword(image, c.at, c.value);
    CCitiesDB cities;
    EXPECT_FALSE(cities.AttachImage(image.data(), static_cast<DWORD>(image.size()))) << c.what;
    EXPECT_FALSE(cities.IsOpen()) << c.what;
    EXPECT_EQ(GetCitiesDbBase(), nullptr) << c.what;
    const auto path = device_.Root() / "Windows" / "data" / "Weather.db";
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    EXPECT_FALSE(cities.Open()) << c.what;
  }
}

// Staging puts a new database beside the old one and renames it over: a program that has the
// old one open keeps reading the file it opened, whole, and the next open reads the new one.
TEST_F(CitiesDbTest, AFileReplacedByRenameWhileOpenIsStillRead) {
  const auto path = qor::test::WriteProgramCitiesDb(device_.Root(), qor::test::SmallCitiesDb());
  CCitiesDB cities;
  ASSERT_TRUE(cities.Open());
  const auto staged = path.parent_path() / "Weather.db.new";
  std::filesystem::copy_file(path, staged);
  {
    std::FILE* f = std::fopen(staged.c_str(), "r+b");  // the new file's records are zeros
    std::vector<BYTE> zeros(image_.size() - FASTDB_HEADER_SIZE, 0);
    std::fseek(f, FASTDB_HEADER_SIZE, SEEK_SET);
    std::fwrite(zeros.data(), 1, zeros.size(), f);
    std::fclose(f);
  }
  std::filesystem::rename(staged, path);
  const DWORD munich = 6;
  const BYTE* city = cities.FastDbFind(CITYDB_TABLE_CITIES, &munich, nullptr);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(cities.GetRecordString(city, CITY_NAME), std::u16string(u"Munich"));
  FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, u"m"};
  DWORD first = 0;
  EXPECT_EQ(cities.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first), 3u);
  EXPECT_EQ(cities.GetRecordString(cities.FastDbGetRecord(CITYDB_CITY_NAMES_BY_TEXT, first), CITY_NAME_TEXT),
            std::u16string(u"Mosbach"));
  TIME_ZONE_INFORMATION zone{};
  ASSERT_TRUE(cities.FastDbGetTimeZone(FdbRecordDword(city, CITY_TIMEZONE), &zone));
  EXPECT_EQ(zone.Bias, -60);
  CCitiesDB reopened;
  EXPECT_FALSE(reopened.Open());  // the new file's descriptors are gone
}

// Every program holding the database shares the file's pages: the records it hands out are the
// installed file itself (a read-only view of it), not a private copy of 19 MB in each process.
TEST_F(CitiesDbTest, TheOpenDatabaseIsAReadOnlyViewOfTheInstalledFile) {
  const auto path = qor::test::WriteProgramCitiesDb(device_.Root(), qor::test::SmallCitiesDb());
  CCitiesDB cities;
  ASSERT_TRUE(cities.Open());
  const auto base = reinterpret_cast<uintptr_t>(cities.GetBase());
  const std::string file = std::filesystem::canonical(path).string();
  std::ifstream maps("/proc/self/maps");
  std::string line, found;
  while (std::getline(maps, line)) {
    uintptr_t from = 0, to = 0;
    char perms[8] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s", &from, &to, perms) == 3 && from <= base && base < to) found = line;
  }
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found.find(file), std::string::npos) << found;
  EXPECT_EQ(found.substr(found.find(' ') + 1, 2), "r-") << found;  // read-only: nothing writes the file
}

}  // namespace
