// The custom-city dialog's lists and checks: zones from west to east with their offsets, states
// only for the one country chosen by state, the reference city's zone, and validation in order.
#include "addcity/custom_city_form.h"
#include "cities/qor_city.h"
#include "open_cities_db.h"

#include <gtest/gtest.h>

namespace {

using qor::test::Utf8;

TEST(TimezoneEntry, ShowsTheOffsetFromUtc) {
  // The bias is in minutes west of UTC, so the sign flips: 300 gives GMT-05:00 and -330 gives
  // +05:30.
  EXPECT_EQ(Utf8(FormatTimezoneEntry(300, u"Eastern")), "(GMT-05:00) Eastern");
  EXPECT_EQ(Utf8(FormatTimezoneEntry(-330, u"India")), "(GMT+05:30) India");
  EXPECT_EQ(Utf8(FormatTimezoneEntry(0, u"UTC")), "(GMT+00:00) UTC");
}

class CustomCityFormTest : public qor::test::OpenCitiesDbTest {
 protected:
  void SetUp() override {
    CityDbContents contents = qor::test::SmallCitiesDb();
    // A zone whose name starts in lower case, to test the ordering by name below.
    contents.timeZones.push_back({4, u"america/Detroit", qor::test::ZoneInfo(300, -60)});
    OpenDatabase(contents);
    // Validate reads the country and zone by their positions in these lists, so both are filled
    // before every test.
    form_.FillTimezones();
    form_.FillCountries(0);
  }
  // A valid entry for Germany in Berlin's zone.
  CUSTOM_CITY_ENTRY Entry() {
    CUSTOM_CITY_ENTRY e;
    e.name = u"Hut";
    e.country = 1;
    e.timezone = 3;
    e.latitudeDegrees = u"52";
    e.latitudeMinutes = u"30";
    e.longitudeDegrees = u"13";
    e.longitudeMinutes = u"24";
    return e;
  }
  // database_ belongs to the base class, which is built before this member.
  CCustomCityForm form_{&database_};
};

TEST_F(CustomCityFormTest, ZonesRunFromWestToEastThenByName) {
  std::vector<std::string> zones;
  for (const CString& z : form_.GetTimezoneEntries()) zones.push_back(Utf8(z));
  // The zones run from the largest bias to the smallest. The two at -05:00 are ordered by name
  // without regard to case, since "america/Detroit" comes before "America/New_York".
  EXPECT_EQ(zones, (std::vector<std::string>{"(GMT-06:00) America/Chicago", "(GMT-05:00) america/Detroit",
                                             "(GMT-05:00) America/New_York", "(GMT+01:00) Europe/Berlin"}));
  // Zone id 2 (Berlin) is at position 3; an unknown id gives position 0.
  EXPECT_EQ(form_.TimezonePosition(2), 3);
  EXPECT_EQ(form_.TimezonePosition(77), 0);
}

TEST_F(CustomCityFormTest, CountriesStatesAndTheReferenceCitysZone) {
  // FillCountries returns the position of the given country id, here 2 for the United States.
  EXPECT_EQ(form_.FillCountries(214), 2);
  // FillStates returns the position of the given state: 6 (Missouri) is 0, and 5 is 1.
  EXPECT_EQ(form_.FillStates(2, 6), 0);  // Missouri
  EXPECT_EQ(form_.GetStateEntries().size(), 2u);
  EXPECT_EQ(form_.FillStates(2, 5), 1);
  EXPECT_EQ(form_.FillStates(1, 0), -1);  // Germany has no states to choose
  EXPECT_TRUE(form_.GetStateEntries().empty());
  EXPECT_EQ(form_.CountryTimezonePosition(2), 2);  // New York's zone
  EXPECT_EQ(form_.CountryTimezonePosition(1), 3);  // Berlin's
  EXPECT_EQ(form_.CountryTimezonePosition(0), -1);  // Sydney has no zone in the database
}

TEST_F(CustomCityFormTest, ValidationChecksInOrderAndNamesTheControl) {
  struct Case {
    const char* what;
    void (*change)(CUSTOM_CITY_ENTRY&);
    const char* message;
    int control;
  };
  // Each case spoils a valid entry, and the first failing check wins. "blank name" also clears the
  // country, yet the name is reported. "huge longitude" is 2^32 + 180, so it stays invalid rather
  // than reading as 180.
  const Case cases[] = {
      {"blank name", [](CUSTOM_CITY_ENTRY& e) { e.name = u"  "; e.country = -1; }, "Empty city name is not allowed", 1160},
      {"no country", [](CUSTOM_CITY_ENTRY& e) { e.country = -1; e.timezone = -1; }, "Country is not specified", 1003},
      {"no zone", [](CUSTOM_CITY_ENTRY& e) { e.timezone = 9; }, "Timezone is not specified", 1007},
      {"latitude 91", [](CUSTOM_CITY_ENTRY& e) { e.latitudeDegrees = u"91"; }, "Invalid degrees", 213},
      {"latitude text", [](CUSTOM_CITY_ENTRY& e) { e.latitudeDegrees = u"4x"; }, "Invalid degrees", 213},
      {"minutes 60", [](CUSTOM_CITY_ENTRY& e) { e.latitudeMinutes = u"60"; }, "Invalid minutes", 208},
      {"empty minutes", [](CUSTOM_CITY_ENTRY& e) { e.latitudeMinutes = u""; }, "Invalid minutes", 208},
      {"longitude 181", [](CUSTOM_CITY_ENTRY& e) { e.longitudeDegrees = u"181"; }, "Invalid degrees", 209},
      {"huge longitude", [](CUSTOM_CITY_ENTRY& e) { e.longitudeDegrees = u"4294967476"; }, "Invalid degrees", 209},
      {"longitude minutes", [](CUSTOM_CITY_ENTRY& e) { e.longitudeMinutes = u"75"; }, "Invalid minutes", 210},
      {"longitude minutes 60", [](CUSTOM_CITY_ENTRY& e) { e.longitudeMinutes = u"60"; }, "Invalid minutes", 210},
      {"latitude 90 and a minute", [](CUSTOM_CITY_ENTRY& e) { e.latitudeDegrees = u"90"; e.latitudeMinutes = u"60"; },
       "Invalid minutes", 208},
  };
  for (const Case& c : cases) {
    CUSTOM_CITY_ENTRY entry = Entry();
    c.change(entry);
    CQorCity city;
    CUSTOM_CITY_ERROR error;
    EXPECT_FALSE(form_.Validate(entry, false, &city, &error)) << c.what;
    EXPECT_EQ(Utf8(CString(error.message ? error.message : u"")), c.message) << c.what;
    EXPECT_EQ(error.control, c.control) << c.what;
    // A failed check leaves the city untouched.
    EXPECT_EQ(city.CountryID, 0u) << c.what;  // nothing stored
  }
}

TEST_F(CustomCityFormTest, AValidEntryIsStoredWithItsHemispheres) {
  CUSTOM_CITY_ENTRY entry = Entry();
  entry.latitudeDegrees = u"90";
  entry.latitudeMinutes = u"59";
  entry.longitudeDegrees = u"180";
  entry.longitudeMinutes = u"00";
  // South and west make the values negative: 90°59′ becomes -5459 minutes, and 180°00′ becomes
  // -10800.
  entry.south = true;
  entry.west = true;
  CQorCity city;
  ASSERT_TRUE(form_.Validate(entry, false, &city, nullptr));
  EXPECT_EQ(Utf8(city.Name), "Hut");
  EXPECT_EQ(city.CountryID, 74u);
  EXPECT_EQ(Utf8(city.ShortCountry), "DE");
  EXPECT_EQ(city.StateID, 0u);
  // Position 3 in the zone list is zone id 2, whose bias is -60.
  EXPECT_EQ(city.TimezoneID, 2u);
  EXPECT_EQ(city.Timezone.Bias, -60);
  EXPECT_EQ(city.Latitude, -(90 * 60 + 59));
  EXPECT_EQ(city.Longitude, -10800);

  // The states must be filled for the United States before state index 0 can stand for Missouri,
  // id 6.
  form_.FillStates(2, 6);
  entry.country = 2;
  entry.state = 0;
  entry.name = u"  ";
  ASSERT_TRUE(form_.Validate(entry, true, &city, nullptr));  // renaming a favourite may leave it blank
  EXPECT_EQ(city.StateID, 6u);
  EXPECT_EQ(Utf8(city.ShortState), "MO");
}

// Blanks around a typed name are no part of it: the name is stored without them, as a new city's
// and as a renamed favourite's.
TEST_F(CustomCityFormTest, TheNameIsStoredWithoutTheBlanksAroundIt) {
  // Only blanks at the ends are removed, including a tab; the double blank inside "Le  Mont"
  // stays.
  const std::pair<const char16_t*, const char*> names[] = {
      {u" Ouchy , CH ", "Ouchy , CH"}, {u"\tOuchy", "Ouchy"}, {u"Ouchy  ", "Ouchy"}, {u"Le  Mont", "Le  Mont"}};
  for (const bool favouriteEdit : {false, true}) {
    for (const auto& [typed, stored] : names) {
      CUSTOM_CITY_ENTRY entry = Entry();
      entry.name = typed;
      CQorCity city;
      ASSERT_TRUE(form_.Validate(entry, favouriteEdit, &city, nullptr)) << stored;
      EXPECT_EQ(Utf8(city.Name), stored) << "renaming a favourite: " << favouriteEdit;
    }
  }
}

}  // namespace
