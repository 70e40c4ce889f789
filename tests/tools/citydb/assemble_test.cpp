// The assembly of the cities database from a handful of literal places: country numbers,
// states, city order, zones, the names cities are found by, area codes and airports.
#include "assemble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Each UTF-16 unit is cut to one char, so only ASCII text compares as expected; non-ASCII city
// names are compared as u16string instead.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class AssembleTest : public ::testing::Test {
 protected:
  // Area-code entries by calling code. Chicago's three prefixes disagree, and the test expects
  // "312" from them. Germany's single neustadt entry faces two cities of that name, and the test
  // expects neither to get 6321.
  AssembleTest()
      : areaCodes_({{41, {{u"zurich", "", "44", u"zurich", "en", 0, 1}}},
                    {43, {{u"wien", "", "1", u"wien", "en", 0, 1}}},
                    {49, {{u"koln", "", "221", u"koln", "en", 0, 1}, {u"neustadt", "", "6321", u"neustadt", "en", 0, 1}}},
                    {1, {{u"chicago", "IL", "312555", u"chicago", "en", 0, 1}, {u"chicago", "IL", "773200", u"chicago", "en", 0, 1}, {u"chicago", "IL", "312556", u"chicago", "en", 0, 1}}}}) {
    // Twelve ISO countries: the eight that the test expects at fixed numbers, and four more (AF,
    // AT, LI, CH) that it expects numbered 1 to 4 in the order of their names.
    input_.iso.countries = {{"US", "United States"}, {"GB", "United Kingdom"}, {"DE", "Germany"}, {"FR", "France"},
                            {"IT", "Italy"},         {"RU", "Russian Federation"}, {"AU", "Australia"}, {"JP", "Japan"},
                            {"CH", "Switzerland"},   {"AT", "Austria"},  {"LI", "Liechtenstein"}, {"AF", "Afghanistan"}};
    input_.iso.subdivisions = {{"CH", {{"Zürich", "ZH"}}}};
    // The locations' short name "Russia" is the name the test expects, in place of the ISO
    // "Russian Federation".
    input_.locations.countries = {{"RU", "Russia", "Europe/Moscow", {}}};
    // Five regions, of which only IL, ZH, DE 07 and AT 09 hold a city; the test expects four
    // states, so New York is left out.
    input_.regions = {{"US", "IL", "Illinois"}, {"US", "NY", "New York"}, {"CH", "ZH", "Zurich"},
                      {"DE", "07", "North Rhine-Westphalia"}, {"AT", "09", "Vienna"}};
    // The two Neustadts far apart must stay two cities, and Vaduz has no region, so its state is
    // expected to be 0.
    input_.cities = {
        {"Zürich", "CH", "ZH", {47.36667, 8.55}},   {"Kloten", "CH", "ZH", {47.45, 8.58}},
        {"Köln", "DE", "07", {50.93333, 6.95}},     {"Neustadt", "DE", "07", {51.5, 10.0}},
        {"Neustadt", "DE", "07", {50.0, 7.0}},      {"Chicago", "US", "IL", {41.85, -87.65}},
        {"Vaduz", "LI", "", {47.14, 9.52}},         {"Wien", "AT", "09", {48.2, 16.37}},
    };
    // English names at nearly the same spots; they are expected as the extra names Vienna, Zurich
    // and Cologne of cities 1, 3 and 4.
    input_.locations.cities = {{"Cologne", "DE", "", "", {50.94, 6.96}},
                               {"Vienna", "AT", "", "", {48.21, 16.37}},
                               {"Zurich", "CH", "", "", {47.37, 8.55}}};
    // EDDK is a weather station with no airport-list entry, yet the test expects it to become an
    // airport serving Köln.
    input_.locations.stations = {{"LSZH", "Zurich Airport", "CH", "", "Zurich", {47.46, 8.55}},
                                 {"EDDK", "Cologne/Bonn", "DE", "", "Cologne", {50.87, 7.14}}};
    // LSMD has no IATA code, and Dübendorf is not among the cities, so the nearest city (Kloten)
    // is expected.
    input_.airports = {{"ZRH", "LSZH", "Zurich", "Europe/Zurich", {47.4647, 8.5492}},
                       {"", "LSMD", "Dübendorf", "", {47.398, 8.648}},
                       {"ORD", "KORD", "Chicago", "America/Chicago", {41.98, -87.90}}};
    // Reference points of each country's zones. A city without a usable boundary zone is expected
    // to take its country's entry from here: Wien gets Europe/Vienna and Vaduz gets Europe/Vaduz.
    input_.zoneTab = {{"CH", "Europe/Zurich", {47.38, 8.53}},       {"LI", "Europe/Vaduz", {47.15, 9.52}},
                      {"DE", "Europe/Berlin", {52.5, 13.37}},       {"DE", "Europe/Busingen", {47.7, 8.68}},
                      {"AT", "Europe/Vienna", {48.22, 16.33}},      {"US", "America/New_York", {40.71, -74.0}},
                      {"US", "America/Chicago", {41.85, -87.65}}};
    input_.zoneinfo = "/usr/share/zoneinfo";
    // The boundaries: Vaduz wrongly in Zurich's zone, nothing for Vienna.
    input_.zoneAt = [](double latitude, double longitude) -> std::string {
      if (longitude < 0) return "America/Chicago";
      // Vaduz at 47.14, 9.52 falls in this case and so gets Europe/Zurich. Wien at longitude 16.37
      // falls past every case and gets "".
      if (latitude < 48 && longitude < 10) return "Europe/Zurich";
      if (longitude < 11) return "Europe/Berlin";
      return "";
    };
    input_.callingCode = [](const std::string& country) {
      // Every other country gets 0, and GB's expected dial code is then empty. CH's 41 becomes
      // "+41".
      return country == "CH" ? 41 : country == "AT" ? 43 : country == "DE" ? 49 : country == "US" ? 1 : country == "LI" ? 423 : 0;
    };
    // Points at a member of the fixture. areaCodes_ is declared before input_, so it is already
    // built when this pointer is taken.
    input_.areaCodes = &areaCodes_;
  }

  const CityDbCountry& Country(const std::string& code) {
    auto found = std::find_if(db_.countries.begin(), db_.countries.end(), [&](const auto& c) { return Narrow(c.shortName) == code; });
    if (found == db_.countries.end()) throw std::runtime_error("no country " + code);
    return *found;
  }
  // Ids start at 1, so id n is at index n-1. at() throws for id 0 or an id past the end.
  const CityDbCity& City(DWORD id) { return db_.cities.at(id - 1); }
  std::string ZoneName(DWORD id) { return id ? Narrow(db_.timeZones.at(id - 1).name) : ""; }
  // Id 0 gives "(none)" here, which tells a city with no state apart from a state whose short name
  // is empty.
  std::string StateShort(DWORD id) { return id ? Narrow(db_.states.at(id - 1).shortName) : "(none)"; }

  AreaCodes areaCodes_;
  AssemblyInput input_;
  AssemblyReport report_;
  CityDbContents db_;
};

TEST_F(AssembleTest, MajorCountriesAtTheirNumbersAndTheRestByName) {
  // The report is filled in beside the result, and the tests below check its counters.
  db_ = AssembleCitiesDb(input_, &report_);
  struct Case {
    const char* code;
    DWORD id;
    const char* name;
  };
  const Case cases[] = {{"US", 214, "United States"}, {"GB", 211, "United Kingdom"}, {"DE", 74, "Germany"},
                        {"FR", 69, "France"},         {"IT", 97, "Italy"},            {"RU", 164, "Russia"},
                        {"AU", 12, "Australia"},      {"JP", 99, "Japan"},            {"AF", 1, "Afghanistan"},
                        {"AT", 2, "Austria"},         {"LI", 3, "Liechtenstein"},     {"CH", 4, "Switzerland"}};
  ASSERT_EQ(db_.countries.size(), std::size(cases));
  for (const Case& c : cases) {
    EXPECT_EQ(Country(c.code).id, c.id) << c.code;
    EXPECT_EQ(Narrow(Country(c.code).name), c.name) << c.code;
  }
  EXPECT_EQ(Narrow(Country("CH").dialCode), "+41");
  EXPECT_EQ(Narrow(Country("GB").dialCode), "");
  EXPECT_EQ(Country("CH").referenceCity, 3u);  // Zürich, nearest the place naming Europe/Zurich
}

TEST_F(AssembleTest, CitiesWithStatesZonesNamesAndAreaCodes) {
  db_ = AssembleCitiesDb(input_, &report_);
  struct Case {
    DWORD id;
    std::u16string name;
    const char* country;
    const char* state;
    const char* zone;
    const char* areaCode;
  };
  // By country code, then name, then place.
  const Case cases[] = {
      {1, u"Wien", "AT", "", "Europe/Vienna", "1"},           // no boundary: the country's zone nearest
      {2, u"Kloten", "CH", "ZH", "Europe/Zurich", ""},
      {3, u"Zürich", "CH", "ZH", "Europe/Zurich", "44"},
      {4, u"Köln", "DE", "", "Europe/Berlin", "221"},
      {5, u"Neustadt", "DE", "", "Europe/Berlin", ""},       // two towns of that name far apart
      {6, u"Neustadt", "DE", "", "Europe/Berlin", ""},
      {7, u"Vaduz", "LI", "(none)", "Europe/Vaduz", ""},      // the boundary's zone is another country's
      {8, u"Chicago", "US", "IL", "America/Chicago", "312"},
  };
  ASSERT_EQ(db_.cities.size(), std::size(cases));
  for (const Case& c : cases) {
    const CityDbCity& city = City(c.id);
    EXPECT_EQ(city.id, c.id);
    EXPECT_EQ(city.name, c.name) << c.id;
    EXPECT_EQ(city.country, Country(c.country).id) << c.id;
    EXPECT_EQ(StateShort(city.state), c.state) << c.id;
    EXPECT_EQ(ZoneName(city.timezone), c.zone) << c.id;
    EXPECT_EQ(Narrow(city.areaCode), c.areaCode) << c.id;
  }
  // 50 degrees is 3000 minutes, so the Neustadt at latitude 50 is expected to come before the one
  // at 51.5.
  EXPECT_EQ(City(5).latitude, 50 * 60);
  EXPECT_EQ(City(8).longitude, -5259);  // -87.65 degrees in minutes
  // Six cities take their zone from zoneAt. Wien (no zone) and Vaduz (another country's zone) are
  // the two settled from the zone table.
  EXPECT_EQ(report_.zonesFromBoundaries, 6u);
  EXPECT_EQ(report_.zonesNearest, 2u);
  // Regions that hold a city, with their ISO code where iso-codes names them alike.
  ASSERT_EQ(db_.states.size(), 4u);
  EXPECT_EQ(Narrow(db_.states[City(8).state - 1].name), "Illinois");
  EXPECT_EQ(Narrow(db_.states[City(1).state - 1].name), "Vienna");
  EXPECT_EQ(Narrow(db_.states[City(1).state - 1].shortName), "");
  // Zürich's state belongs to Switzerland, country number 4.
  EXPECT_EQ(db_.states[City(3).state - 1].country, 4u);

  // Every name a city is found by besides its own.
  std::vector<std::pair<DWORD, std::string>> names;
  // Pairs are sorted before comparing, so the test does not depend on the order in which the extra
  // names are stored.
  for (const CityDbCityName& name : db_.extraNames) names.emplace_back(name.city, Narrow(name.name));
  std::sort(names.begin(), names.end());
  // Köln gets both its English name and its plain-letter form. Zürich's plain form is the same as
  // its English name, so it gets only one extra name, and Wien gets no plain form.
  EXPECT_EQ(names, (std::vector<std::pair<DWORD, std::string>>{{1, "Vienna"}, {3, "Zurich"}, {4, "Cologne"}, {4, "Koln"}}));
}

TEST_F(AssembleTest, AirportsByIataCodeWithTheirStationsAndCities) {
  db_ = AssembleCitiesDb(input_, &report_);
  struct Case {
    const char* code;
    const char* station;
    DWORD city;
  };
  const Case cases[] = {
      {"EDDK", "EDDK", 4},  // a weather station the airport list lacks, serving Cologne (Köln)
      {"LSMD", "LSMD", 2},  // no IATA code: its ICAO code; no city of its name: the nearest
      {"ORD", "KORD", 8},
      {"ZRH", "LSZH", 3},   // Zürich, though Kloten lies nearer
  };
  ASSERT_EQ(db_.airports.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Airports are expected sorted by code and numbered from 1 in that order: EDDK, LSMD, ORD,
    // ZRH.
    EXPECT_EQ(db_.airports[i].id, i + 1);
    EXPECT_EQ(Narrow(db_.airports[i].code), cases[i].code);
    EXPECT_EQ(Narrow(db_.airports[i].stationCode), cases[i].station);
    EXPECT_EQ(db_.airports[i].city, cases[i].city) << cases[i].code;
  }
  // ZRH and ORD carry IATA codes; LSMD and the station-only EDDK do not.
  EXPECT_EQ(report_.airportsWithIata, 2u);
  EXPECT_EQ(report_.airportsCompared, 2u);
  EXPECT_EQ(report_.airportsOtherRules, 0u);
}

TEST_F(AssembleTest, SameInputSameDatabase) {
  // Reversing cities and airports must leave the built bytes unchanged, so the assembly has to
  // impose its own order rather than keep the input order.
  const std::vector<BYTE> first = BuildCitiesDb(AssembleCitiesDb(input_));
  std::reverse(input_.cities.begin(), input_.cities.end());
  std::reverse(input_.airports.begin(), input_.airports.end());
  EXPECT_EQ(BuildCitiesDb(AssembleCitiesDb(input_)), first);
}

}  // namespace
