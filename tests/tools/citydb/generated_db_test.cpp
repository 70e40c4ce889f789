// The cities database the build generated: its countries, states, cities, zones, the names and
// area codes cities are found by, airports, and indexes that every binary search of the reader
// agrees with.
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "test_paths.h"

#include <win/text.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Units of 128 and above become '?', so the results can be checked only against ASCII text. A null
// pointer gives "".
std::string Narrow(LPCWSTR text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text < 128 ? *text : '?');
  return out;
}

// A null pointer (no record or no string) gives an empty text, which matches only an empty
// expected name.
std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

class GeneratedDbTest : public ::testing::Test {
 protected:
  // The file is read once for the whole suite and kept on the heap for all its tests; a missing
  // file leaves the image empty.
  static void SetUpTestSuite() {
    std::ifstream file(qor::test::BuildOutput("data/Weather.db"), std::ios::binary);
    image_ = new std::vector<BYTE>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  static void TearDownTestSuite() { delete image_; }
  void SetUp() override {
    // Every test attaches db_ afresh to the same bytes, which image_ keeps alive until
    // TearDownTestSuite.
    ASSERT_TRUE(db_.Attach(image_->data(), static_cast<DWORD>(image_->size()), &GUID_CitiesDatabase));
  }

  // An equal search on column 10 (short name) of index 0x10006. The "de" case below finds Germany,
  // so this match ignores case. On a hit, the record at the first matching position is returned.
  const BYTE* Country(LPCWSTR shortName) {
    FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, 10, shortName};
    DWORD first = 0;
    return db_.FastDbSearch(0x10006, &key, 1, &first) ? db_.FastDbGetRecord(0x10006, first) : nullptr;
  }
  // A country's id is the first dword of its record. The search keys on column 1 (country id) and
  // column 2 (name) of index 0x10000, and the first match is returned.
  const BYTE* City(LPCWSTR country, LPCWSTR name) {
    const DWORD id = FdbRecordDword(Country(country), 0);
    FDB_SEARCH_KEY keys[] = {{FDB_MATCH_EQUAL, 1, &id}, {FDB_MATCH_EQUAL, 2, name}};
    DWORD first = 0;
    return db_.FastDbSearch(0x10000, keys, 2, &first) ? db_.FastDbGetRecord(0x10000, first) : nullptr;
  }
  TIME_ZONE_INFORMATION Zone(const BYTE* city, std::string* name) {
    TIME_ZONE_INFORMATION zone{};
    // The city's zone id sits at offset 40. The zone's name is the string at offset 4 of table 5's
    // record with that id.
    const DWORD id = FdbRecordDword(city, 40);
    EXPECT_TRUE(db_.FastDbGetTimeZone(id, &zone));
    *name = Narrow(db_.GetRecordString(db_.FastDbFind(5, &id, nullptr), 4));
    return zone;
  }

  static std::vector<BYTE>* image_;
  CFastDB db_;
};

std::vector<BYTE>* GeneratedDbTest::image_ = nullptr;

TEST_F(GeneratedDbTest, CountriesWithTheMajorOnesAtTheDefaultRecentNumbers) {
  // The image holds seven tables, and table 2 holds the countries.
  EXPECT_EQ(db_.GetTableCount(), 7u);
  EXPECT_GT(db_.FastDbGetCount(2), 240u);
  const DWORD us = 214;
  // Finds country 214 by id in table 2. Offsets 4, 8 and 16 hold its name, short name and dial
  // code.
  const BYTE* country = db_.FastDbFind(2, &us, nullptr);
  ASSERT_NE(country, nullptr);
  EXPECT_EQ(Narrow(db_.GetRecordString(country, 4)), "United States");
  EXPECT_EQ(Narrow(db_.GetRecordString(country, 8)), "US");
  EXPECT_EQ(Narrow(db_.GetRecordString(country, 16)), "+1");
  // The add-city page's recent countries on a new device.
  const std::pair<DWORD, const char*> recent[] = {{214, "United States"}, {211, "United Kingdom"}, {74, "Germany"},
                                                  {69, "France"},         {97, "Italy"},           {164, "Russia"},
                                                  {12, "Australia"},      {99, "Japan"}};
  for (const auto& [id, name] : recent) {
    const BYTE* record = db_.FastDbFind(2, &id, nullptr);
    ASSERT_NE(record, nullptr) << id;
    EXPECT_EQ(Narrow(db_.GetRecordString(record, 4)), name) << id;
  }
  EXPECT_EQ(Narrow(db_.GetRecordString(Country(u"DE"), 16)), "+49");
  EXPECT_EQ(Narrow(db_.GetRecordString(Country(u"de"), 4)), "Germany");
  // The United States' states with their postal codes; other countries' regions too.
  FDB_SEARCH_KEY ofUs{FDB_MATCH_EQUAL, 5, &us};
  DWORD first = 0;
  // FastDbSearch returns the number of matches and puts the first position in first.
  EXPECT_EQ(db_.FastDbSearch(0x10003, &ofUs, 1, &first), 51u);  // 50 states and the District of Columbia
  EXPECT_GT(db_.FastDbGetCount(1), 1000u);
  FDB_SEARCH_KEY newYork[] = {{FDB_MATCH_EQUAL, 5, &us}, {FDB_MATCH_EQUAL, 7, u"NY"}};
  ASSERT_EQ(db_.FastDbSearch(0x10004, newYork, 2, &first), 1u);
  EXPECT_EQ(Narrow(db_.GetRecordString(db_.FastDbGetRecord(0x10004, first), 12)), "New York");
  const DWORD ch = FdbRecordDword(Country(u"CH"), 0);
  FDB_SEARCH_KEY zurich[] = {{FDB_MATCH_EQUAL, 5, &ch}, {FDB_MATCH_EQUAL, 7, u"ZH"}};
  ASSERT_EQ(db_.FastDbSearch(0x10004, zurich, 2, &first), 1u);
  EXPECT_EQ(Narrow(db_.GetRecordString(db_.FastDbGetRecord(0x10004, first), 12)), "Zurich");
  // A country's reference city lies in it.
  const DWORD reference = FdbRecordDword(Country(u"FR"), 12);
  const BYTE* city = db_.FastDbFind(0, &reference, nullptr);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(FdbRecordDword(city, 4), FdbRecordDword(Country(u"FR"), 0));
}

TEST_F(GeneratedDbTest, WellKnownCitiesWithTheirPlacesAndZones) {
  struct Case {
    LPCWSTR country, name;
    double latitude, longitude;
    const char* zone;
    LONG bias;
    WORD daylightMonth;
  };
  const Case cases[] = {
      {u"DE", u"Berlin", 52.52, 13.40, "Europe/Berlin", -60, 3},
      {u"US", u"Chicago", 41.85, -87.65, "America/Chicago", 360, 3},
      {u"AU", u"Sydney", -33.87, 151.21, "Australia/Sydney", -600, 10},
      {u"JP", u"Tokyo", 35.69, 139.75, "Asia/Tokyo", -540, 0},
      {u"IN", u"Mumbai", 18.98, 72.83, "Asia/Kolkata", -330, 0},
  };
  for (const Case& c : cases) {
    const BYTE* city = City(c.country, c.name);
    ASSERT_NE(city, nullptr) << Narrow(c.name);
    // Coordinates are stored in minutes as signed values at offsets 32 and 36. Dividing by 60
    // gives degrees: Chicago's -5259 is -87.65. Up to 0.3 degrees of difference is allowed.
    EXPECT_NEAR(FdbRecordLong(city, 32) / 60.0, c.latitude, 0.3) << Narrow(c.name);
    EXPECT_NEAR(FdbRecordLong(city, 36) / 60.0, c.longitude, 0.3) << Narrow(c.name);
    std::string zoneName;
    const TIME_ZONE_INFORMATION zone = Zone(city, &zoneName);
    EXPECT_EQ(zoneName, c.zone) << Narrow(c.name);
    // Bias is in minutes and is negative east of UTC (Berlin -60, Chicago 360). A daylight month
    // of 0 means no daylight saving, as for Tokyo and Mumbai.
    EXPECT_EQ(zone.Bias, c.bias) << Narrow(c.name);
    EXPECT_EQ(zone.DaylightDate.wMonth, c.daylightMonth) << Narrow(c.name);
  }
  const BYTE* chicago = City(u"US", u"Chicago");
  // A city's state id sits at offset 12, and the state record holds its postal code at offset 16.
  const DWORD illinois = FdbRecordDword(chicago, 12);
  EXPECT_EQ(Narrow(db_.GetRecordString(db_.FastDbFind(1, &illinois, nullptr), 16)), "IL");
  EXPECT_GT(db_.FastDbGetCount(0), 130000u);
}

// A city is found, as the by-name page finds it (a prefix of a name of index 0x10007), by its own
// name, by its name in plain letters and by its English name, and keeps its own name for display.
TEST_F(GeneratedDbTest, CitiesFoundByPlainAndEnglishNames) {
  struct Case {
    std::u16string typed;
    LPCWSTR country;
    std::u16string name;
  };
  const Case cases[] = {
      {u"Zurich", u"CH", u"Zürich"},       {u"zürich", u"CH", u"Zürich"},       {u"Sao Paulo", u"BR", u"São Paulo"},
      {u"zuric", u"CH", u"Zürich"},        {u"sao p", u"BR", u"São Paulo"},     {u"Zü", u"CH", u"Zürich"},
      {u"Krakow", u"PL", u"Kraków"},       {u"Reykjavik", u"IS", u"Reykjavík"}, {u"Cologne", u"DE", u"Köln"},
      {u"Lodz", u"PL", u"Łódź"},           {u"Munich", u"DE", u"Munich"},       {u"München", u"DE", u"Munich"},
  };
  for (const Case& c : cases) {
    // A prefix search gives a run of consecutive positions from first to first+count-1. The first
    // dword of each name record is a city id, and that city must match both the country and the
    // display name at offset 20.
    FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, 12, c.typed.c_str()};
    DWORD first = 0;
    const DWORD count = db_.FastDbSearch(0x10007, &key, 1, &first);
    bool found = false;
    // The loop stops at the first matching city, since one city can be found through several of
    // its names.
    for (DWORD i = first; i < first + count && !found; ++i) {
      const DWORD id = FdbRecordDword(db_.FastDbGetRecord(0x10007, i), 0);
      const BYTE* city = db_.FastDbFind(0, &id, nullptr);
      found = city && FdbRecordDword(city, 4) == FdbRecordDword(Country(c.country), 0) && Text(db_.GetRecordString(city, 20)) == c.name;
    }
    EXPECT_TRUE(found) << Narrow(c.typed.c_str());
  }
}

// Area codes where the telephone-number data names places after prefixes.
TEST_F(GeneratedDbTest, AreaCodesOfWellKnownCities) {
  struct Case {
    LPCWSTR country, name;
    const char* areaCode;
  };
  const Case cases[] = {
      {u"DE", u"Berlin", "30"},  {u"DE", u"Köln", "221"},    {u"GB", u"London", "20"}, {u"US", u"Chicago", "312"},
      {u"CH", u"Zürich", "43"},  {u"AT", u"Vienna", "1"},    {u"IN", u"Mumbai", "22"}, {u"JP", u"Tokyo", "3"},
      {u"FR", u"Paris", ""},     // its data names exchanges, not areas
  };
  for (const Case& c : cases) {
    const BYTE* city = City(c.country, c.name);
    ASSERT_NE(city, nullptr) << Narrow(c.name);
    // Offset 48 holds the area code, which is empty when the data gives none, as for Paris.
    EXPECT_EQ(Narrow(db_.GetRecordString(city, 48)), c.areaCode) << Narrow(c.name);
  }
}

TEST_F(GeneratedDbTest, AirportsByIataCodeWithTheirIcaoStations) {
  EXPECT_GT(db_.FastDbGetCount(6), 8000u);
  struct Found {
    std::string station;
    std::u16string city;
  };
  auto airport = [&](LPCWSTR code) -> Found {
    // Column 19 of index 0x1000C is the airport code. The "ord" case shows the match ignores case.
    // Offset 16 holds the city id and offset 24 the ICAO station code.
    FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, 19, code};
    DWORD first = 0;
    // No match gives the "(no airport)" marker, which the XXXX case expects.
    if (!db_.FastDbSearch(0x1000C, &key, 1, &first)) return {"(no airport)", u""};
    const BYTE* record = db_.FastDbGetRecord(0x1000C, first);
    const DWORD city = FdbRecordDword(record, 16);
    return {Narrow(db_.GetRecordString(record, 24)), Text(db_.GetRecordString(db_.FastDbFind(0, &city, nullptr), 20))};
  };
  struct Case {
    LPCWSTR code;
    const char* station;
    std::u16string city;
  };
  const Case cases[] = {
      {u"ZRH", "LSZH", u"Zürich"},  // Kloten lies nearer
      {u"ord", "KORD", u"Chicago"},
      {u"TXL", "EDDT", u"Berlin"},
      {u"LSMD", "LSMD", u"Dübendorf"},  // no IATA code: found by its ICAO code
      {u"XXXX", "(no airport)", u""},
  };
  for (const Case& c : cases) {
    const Found found = airport(c.code);
    EXPECT_EQ(found.station, c.station) << Narrow(c.code);
    EXPECT_EQ(found.city, c.city) << Narrow(c.code);
  }
  FDB_SEARCH_KEY prefix{FDB_MATCH_PREFIX, 19, u"K"};
  DWORD first = 0;
  // A one-letter prefix must cover a long run of codes, over 500 of them.
  EXPECT_GT(db_.FastDbSearch(0x1000C, &prefix, 1, &first), 500u);
}

// Every record of every sorted index is found by an equal search on its own first key.
TEST_F(GeneratedDbTest, EveryRecordIsFoundThroughItsIndexes) {
  // Each entry names an index, the column its first key searches and the record offset holding
  // that key. With text set, the offset holds a string id resolved through GetString; otherwise
  // the dword itself is the key.
  struct Index {
    DWORD id, column, offset;
    bool text;
  };
  for (const Index& index : {Index{0x10002, 2, 20, true}, Index{0x10005, 9, 4, true}, Index{0x10006, 10, 8, true},
                             Index{0x10007, 12, 4, true}, Index{0x1000C, 19, 20, true}, Index{0x10000, 1, 4, false},
                             Index{0x1000B, 18, 16, false}, Index{0x10008, 0, 0, false}}) {
    const DWORD count = db_.FastDbGetCount(index.id);
    ASSERT_GT(count, 0u);
    for (DWORD i = 0; i < count; ++i) {
      const BYTE* record = db_.FastDbGetRecord(index.id, i);
      // For index 0x10008 this is offset 0, the record's first dword.
      const DWORD cell = FdbRecordDword(record, index.offset);
      FDB_SEARCH_KEY key{FDB_MATCH_EQUAL, index.column,
                         index.text ? static_cast<const void*>(db_.GetString(cell)) : static_cast<const void*>(&cell)};
      DWORD first = 0;
      const DWORD n = db_.FastDbSearch(index.id, &key, 1, &first);
      // Records can share a key, so position i only has to lie within the matched run from first
      // to first+n; it need not equal first.
      ASSERT_TRUE(n > 0 && first <= i && i < first + n) << std::hex << index.id << " position " << std::dec << i;
    }
  }
}

}  // namespace
