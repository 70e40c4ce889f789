// The realistic page of tests/fixtures/template scraped by its template into the expected forecast.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "scripted_host.h"
#include "test_paths.h"

namespace {

// A missing file gives an empty string rather than failing.
std::string Fixture(const char* name) {
  std::ifstream in(qor::test::SourceRoot() / "tests/fixtures/template" / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Values = std::map<std::pair<INT32, INT32>, INT32>;

// The values expected for one day: (kind, variant) mapped to value, as FakeWeatherInfo records
// them, together with the day and the units.
struct ExpectedDay {
  int day;
  Values values;
  UINT32 units;
};

TEST(ForecastFixtureTest, ThePageBecomesFiveDays) {
  TemplateRunner runner;
  // The page is served only for this URL, so the template has to build it from the code "ABC".
  runner.host.pages["http://127.0.0.1/forecast?city=ABC"] = {0, Fixture("forecast.html")};
  ASSERT_EQ(runner.Run(Fixture("forecast.tpl"), "ABC"), 3u);
  ASSERT_EQ(runner.host.requests.size(), 1u);
  EXPECT_EQ(runner.host.requests[0].method, "GET");

  // kinds: 1 sky, 2 temperature (1 low, 2 high), 3 humidity, 5 wind speed (2 gust), 6 direction
  const ExpectedDay expected[] = {
      // today: the airport report gives wind, gust, direction, sky and knots
      {12, {{{2, 2}, 8}, {{2, 1}, 1}, {{1, 0}, 7}, {{6, 0}, 240}, {{5, 1}, 15}, {{5, 2}, 28}, {{3, 0}, 80}}, 0x000},
      {13, {{{2, 2}, 6}, {{2, 1}, -2}, {{1, 0}, 10}, {{6, 0}, 0}, {{5, 1}, 20}, {{3, 0}, 90}}, 0x200},
      {14, {{{2, 2}, 9}, {{2, 1}, 3}, {{1, 0}, 7}, {{6, 0}, 225}, {{5, 1}, 25}, {{3, 0}, 95}}, 0x200},
      {15, {{{2, 2}, 11}, {{2, 1}, 4}, {{1, 0}, 1}, {{6, 0}, 247}, {{5, 1}, 10}, {{3, 0}, 60}}, 0x200},
      {16, {{{2, 2}, 10}, {{2, 1}, 5}, {{1, 0}, 3}, {{6, 0}, 270}, {{5, 1}, 5}, {{3, 0}, 65}}, 0x200},
  };
  // Items are compared in page order, starting with today, 12 December.
  ASSERT_EQ(runner.data.items.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("day " + std::to_string(expected[i].day));
    const FakeWeatherInfo* item = runner.data.items[i];
    EXPECT_EQ(item->date.wYear, 2026);
    EXPECT_EQ(item->date.wMonth, 12);
    EXPECT_EQ(item->date.wDay, expected[i].day);
    // Every day item has hour -1.
    EXPECT_EQ(item->hour, -1);
    EXPECT_EQ(item->values, expected[i].values);
    EXPECT_EQ(item->units, expected[i].units);
  }
}

TEST(ForecastFixtureTest, ACutPageGivesTheDaysBeforeTheCut) {
  TemplateRunner runner;
  std::string page = Fixture("forecast.html");
  page.resize(page.find("<tr class=\"day\"><td>13") + 20);  // cut inside the second row
  runner.host.pages["http://127.0.0.1/forecast?city=ABC"] = {0, page};
  // A cut page still ends with the same result, 3, with only the first row taken.
  EXPECT_EQ(runner.Run(Fixture("forecast.tpl"), "ABC"), 3u);
  ASSERT_EQ(runner.data.items.size(), 1u);
  // Day 12 keeps its high value of 8 from the part before the cut.
  EXPECT_EQ(runner.data.items[0]->values.at({2, 2}), 8);
  EXPECT_EQ(runner.data.items[0]->values.count({5, 2}), 0u);  // no observation: no gust
}

}  // namespace
