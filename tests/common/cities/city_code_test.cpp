// City codes per location type, on the small database.
#include "cities/city_code.h"
#include "cities/favorite_city.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "small_cities_db.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each wide character is cut to one byte, which is enough for the ASCII codes compared here.
std::string Narrow(const CString& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
  return out;
}

TEST(CityCode, EveryLocationType) {
  qor::test::TempDevice device;
  CityDbContents contents = qor::test::SmallCitiesDb();
  contents.airports.push_back({4, 1, u"KLGA", u"KLGA", 2446, -4432});  // a second airport of New York
  const std::vector<BYTE> image = BuildCitiesDb(contents);
  CFastDB db;
  // The attach checks the image against the cities database GUID.
  ASSERT_TRUE(db.Attach(image.data(), static_cast<DWORD>(image.size()), &GUID_CitiesDatabase));

  CFavoriteCity newYork;
  newYork.id = 1;
  newYork.Name = u"New York";
  newYork.ShortCountry = u"US";
  newYork.ShortState = u"NY";
  newYork.Latitude = 3000;
  newYork.Longitude = -4500;
  CFavoriteCity home;
  home.id = 8;
  home.Name = u"Bonn";
  home.Label = u"Home";
  home.ShortCountry = u"US";
  CFavoriteCity custom;
  custom.id = 1000000005;
  custom.NeighbourID = 4567;
  CFavoriteCity small;
  small.id = 123;
  small.Latitude = -1;
  small.Longitude = 1;

  struct Case {
    const CFavoriteCity* city;
    int type;
    const char* code;
  };
  // Type 0 reads the coordinates as 1/60 degree: 3000 gives 50.000 and -1 gives -0.017. Type 31
  // pads the id to five digits, taking NeighbourID 4567 for the custom city. Type 5 uses Label
  // "Home" over Name with an empty state. Types -2, -1, 6, 30, 32 and 33 and a null city give
  // empty codes.
  const Case cases[] = {
      {&newYork, 0, "50.000|-75.000"},
      {&small, 0, "-0.017|0.017"},
      {&newYork, 1, "KLGA"},
      {&newYork, 2, "KLGA"},
      {&newYork, 3, "10001"},
      {&newYork, 4, "US|10001"},
      {&home, 4, ""},
      {&home, 3, ""},
      {&home, 1, ""},
      {&newYork, 5, "US|NY|New York"},
      {&home, 5, "US||Home"},
      {&small, 31, "00123"},
      {&custom, 31, "04567"},
      {&newYork, 31, "00001"},
      {&newYork, -1, ""},
      {&newYork, 32, ""},
      {&newYork, 6, ""},
      {&newYork, 30, ""},
      {&newYork, 33, ""},
      {&newYork, -2, ""},
      {nullptr, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(BuildCityCode(c.city, c.type, &db)), c.code) << c.type;
}

}  // namespace
