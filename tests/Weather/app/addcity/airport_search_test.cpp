// The by-airport list: every airport by code, narrowed by a code prefix, each with its city.
#include "addcity/airport_search.h"
#include "cities/qor_city.h"
#include "open_cities_db.h"

#include <gtest/gtest.h>

namespace {

using qor::test::Utf8;

class AirportSearchTest : public qor::test::OpenCitiesDbTest {
 protected:
  void SetUp() override {
    CityDbContents contents = qor::test::SmallCitiesDb();
    contents.airports.push_back({4, 0, u"XNOC", u"XNOC", 0, 0});      // serves no city
    contents.airports.push_back({5, 12, u"YSSY", u"YSSY", -2036, 9070});
    OpenDatabase(contents);
  }
};

TEST_F(AirportSearchTest, ListsEveryAirportByCodeWithItsCity) {
  CAirportSearch search(&database_);
  ASSERT_EQ(search.Search(u""), 5u);
  const char* codes[] = {"EDDB", "KJFK", "KSTL", "XNOC", "YSSY"};
  for (DWORD row = 0; row < 5; ++row) EXPECT_EQ(Utf8(search.GetRowText(row, 0)), codes[row]);
  EXPECT_EQ(Utf8(search.GetRowText(0, 1)), "Berlin, DE");
  EXPECT_EQ(Utf8(search.GetRowText(1, 1)), "New York, US (NY)");
  EXPECT_EQ(Utf8(search.GetRowText(3, 1)), "");
  EXPECT_EQ(Utf8(search.GetRowText(4, 1)), "Sydney, AU");
  EXPECT_EQ(Utf8(search.GetRowText(5, 0)), "");
}

TEST_F(AirportSearchTest, APrefixNarrowsTheListIgnoringCase) {
  CAirportSearch search(&database_);
  struct Case {
    const char16_t* text;
    std::vector<std::string> codes;
  };
  const Case cases[] = {{u"K", {"KJFK", "KSTL"}}, {u"kj", {"KJFK"}}, {u"KJFK", {"KJFK"}}, {u"KJFKX", {}}, {u"Q", {}}};
  for (const Case& c : cases) {
    ASSERT_EQ(search.Search(c.text), c.codes.size()) << Utf8(CString(c.text));
    for (size_t row = 0; row < c.codes.size(); ++row)
      EXPECT_EQ(Utf8(search.GetRowText(static_cast<DWORD>(row), 0)), c.codes[row]);
  }
}

// Airports listed by their IATA codes (as the generated database lists those that have one),
// each with its ICAO (station) code.
class AirportSearchByStationTest : public qor::test::OpenCitiesDbTest {
 protected:
  void SetUp() override {
    CityDbContents contents = qor::test::SmallCitiesDb();
    contents.airports = {
        {1, 1, u"JFK", u"KJFK", 2438, -4467},
        {2, 5, u"EDDB", u"EDDB", 3142, 813},  // no IATA code: listed by its ICAO code
        {3, 3, u"STL", u"KSTL", 2325, -5422},
        {4, 12, u"SYD", u"YSSY", -2036, 9070},
        {5, 12, u"KSY", u"YKSY", -2036, 9070},  // a code that begins like other airports' stations
    };
    OpenDatabase(contents);
  }
};

// An airport is found by its code or by its station code: the rows found by the station code
// alone follow those found by code, and show the code they were found by.
TEST_F(AirportSearchByStationTest, AnAirportWithBothCodesIsFoundByEither) {
  CAirportSearch search(&database_);
  struct Case {
    const char16_t* text;
    std::vector<std::string> codes;
  };
  const Case cases[] = {{u"JFK", {"JFK"}},   {u"kjf", {"KJFK"}}, {u"YSSY", {"YSSY"}},
                        {u"SYD", {"SYD"}},   {u"EDDB", {"EDDB"}}, {u"KS", {"KSY", "KSTL"}},
                        {u"K", {"KSY", "KJFK", "KSTL"}}, {u"Y", {"YKSY", "YSSY"}}, {u"LFPG", {}}};
  for (const Case& c : cases) {
    ASSERT_EQ(search.Search(c.text), c.codes.size()) << Utf8(CString(c.text));
    for (size_t row = 0; row < c.codes.size(); ++row)
      EXPECT_EQ(Utf8(search.GetRowText(static_cast<DWORD>(row), 0)), c.codes[row]) << Utf8(CString(c.text));
  }
  // A row found by the station code stands for the airport's city.
  ASSERT_EQ(search.Search(u"KJFK"), 1u);
  CQorCity city;
  ASSERT_TRUE(search.FillCity(0, &city));
  EXPECT_EQ(Utf8(city.Name), "New York");
}

TEST_F(AirportSearchTest, AnAirportStandsForItsCity) {
  CAirportSearch search(&database_);
  search.Search(u"KJ");
  CQorCity city;
  ASSERT_TRUE(search.FillCity(0, &city));
  EXPECT_EQ(city.id, 1u);
  EXPECT_EQ(Utf8(city.Name), "New York");
  EXPECT_EQ(Utf8(city.ShortCountry), "US");
  EXPECT_EQ(city.Timezone.Bias, 300);
  search.Search(u"X");
  EXPECT_FALSE(search.FillCity(0, &city));  // no city: the page asks for another choice
  EXPECT_FALSE(search.FillCity(1, &city));
}

}  // namespace
