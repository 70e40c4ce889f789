// The by-country page's lists: recent countries, the separator and the full list; the states of
// the one country chosen by state; the cities; what a commit remembers for the next run.
#include "addcity/country_chooser.h"
#include "cities/qor_city.h"
#include "config/client_config.h"
#include "open_cities_db.h"
#include "registry/vo_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using qor::test::Utf8;

// Turns entries into UTF-8 so they compare with string literals.
std::vector<std::string> Texts(const std::vector<CString>& entries) {
  std::vector<std::string> out;
  for (const CString& e : entries) out.push_back(Utf8(e));
  return out;
}

class CountryChooserTest : public qor::test::OpenCitiesDbTest {
 protected:
  // The pairs of "Add City Options" (their order is the settings map's).
  std::set<std::string> StoredPairs() {
    CVORegistry key(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", FALSE, FALSE);
    std::set<std::string> pairs;
    std::stringstream text(Utf8(key.GetString(u"Add City Options", u"")));
    // Splitting on ';' into a set makes the check ignore the pairs' order; an empty value gives no
    // pairs.
    for (std::string pair; std::getline(text, pair, ';');) pairs.insert(pair);
    return pairs;
  }
};

// Of the eight default recent ids, only 214, 74 and 12 are in the small database. The recent part
// is therefore three entries, the separator sits at 3, and the full list by name takes 4..6.
// CountryAt(7) is past the end.
TEST_F(CountryChooserTest, FirstRunListsTheDefaultCountriesTheDatabaseHasThenEveryCountry) {
  CClientConfig config;
  CCountryChooser chooser(&database_);
  chooser.LoadSettings(config);
  EXPECT_EQ(CCountryChooser::DefaultRecentCountries(), (std::vector<DWORD>{214, 211, 74, 69, 97, 164, 12, 99}));
  EXPECT_EQ(chooser.FillCountries(), 0);
  EXPECT_EQ(Texts(chooser.GetCountryEntries()),
            (std::vector<std::string>{"United States", "Germany", "Australia", "----------------", "Australia",
                                      "Germany", "United States"}));
  EXPECT_EQ(chooser.GetRecentCountries(), (std::vector<DWORD>{214, 74, 12}));
  EXPECT_EQ(chooser.CountryAt(3), nullptr);  // the separator
  EXPECT_EQ(FdbRecordDword(chooser.CountryAt(4), 0), 12u);
  EXPECT_EQ(chooser.CountryAt(7), nullptr);

  // ChooseCountry returns true only for a country chosen by state. The separator chooses nothing,
  // so no cities are listed; Germany (1) returns false and lists its 7 cities at once.
  EXPECT_FALSE(chooser.ChooseCountry(3));
  EXPECT_EQ(chooser.FillCities(), 0u);
  EXPECT_FALSE(chooser.ChooseCountry(1));
  ASSERT_EQ(chooser.FillCities(), 7u);
  EXPECT_EQ(Utf8(chooser.GetCityName(0)), "Aachen");
  EXPECT_EQ(Utf8(chooser.GetCityName(6)), "Munich");
}

TEST_F(CountryChooserTest, TheUnitedStatesAreChosenByState) {
  CClientConfig config;
  CCountryChooser chooser(&database_);
  chooser.LoadSettings(config);
  chooser.FillCountries();
  ASSERT_TRUE(chooser.ChooseCountry(0));
  // FillStates returns the row to select; with nothing remembered, that is row 0.
  EXPECT_EQ(chooser.FillStates(), 0);
  EXPECT_EQ(Texts(chooser.GetStateEntries()), (std::vector<std::string>{"Missouri", "New York"}));
  chooser.ChooseState(1);
  ASSERT_EQ(chooser.FillCities(), 2u);
  EXPECT_EQ(Utf8(chooser.GetCityName(0)), "Albany");
  EXPECT_EQ(Utf8(chooser.GetCityName(1)), "New York");
}

TEST_F(CountryChooserTest, ACommitIsRememberedAndPreselectedNextTime) {
  // The shared config is saved to and reloaded from the registry, so the second chooser sees what
  // the first committed.
  CClientConfig& config = GetClientConfig();
  config.Load();
  {
    CCountryChooser chooser(&database_);
    chooser.LoadSettings(config);
    chooser.FillCountries();
    chooser.ChooseCountry(6);  // United States in the full list
    chooser.FillStates();
    chooser.ChooseState(0);    // Missouri
    ASSERT_EQ(chooser.FillCities(), 2u);
    CQorCity city;
    // Row 1 of Missouri's cities is St. Louis, id 3, state 6.
    ASSERT_TRUE(chooser.Commit(1, &city, &config));  // St. Louis
    EXPECT_EQ(city.id, 3u);
    EXPECT_EQ(city.StateID, 6u);
    EXPECT_EQ(city.Latitude, 2317);
    EXPECT_EQ(city.TimezoneID, 3u);
    EXPECT_EQ(Utf8(city.ShortState), "");  // the add-city command fills the rest from the database
  }
  // The commit stores the city and the recent countries, with 214 first because it was chosen.
  EXPECT_EQ(StoredPairs(), (std::set<std::string>{"city=3", "cnt0=214", "cnt1=74", "cnt2=12"}));
  config.Load();
  CCountryChooser chooser(&database_);
  chooser.LoadSettings(config);
  ASSERT_EQ(chooser.FillCountries(), 0);
  ASSERT_TRUE(chooser.ChooseCountry(0));
  EXPECT_EQ(chooser.FillStates(), 0);  // Missouri
  chooser.ChooseState(0);
  chooser.FillCities();
  // The remembered city's row is handed out once; a second take returns -1.
  EXPECT_EQ(chooser.TakePreselectedRow(), 1);
  EXPECT_EQ(chooser.TakePreselectedRow(), -1);  // used once
}

TEST_F(CountryChooserTest, RecentCountriesKeepTheTenLatestMostRecentFirst) {
  // Adds eleven countries, ids 100..110, named "Land A".."Land K". Seeding the recent list with 74
  // and then pushing ten more shows that only ten are kept, so 74 falls off.
  CityDbContents contents = qor::test::SmallCitiesDb();
  for (DWORD id = 100; id < 111; ++id) {
    std::u16string name = u"Land ";
    name += static_cast<char16_t>(u'A' + (id - 100));
    contents.countries.push_back({id, name, u"L", u"+9", 0});
  }
  OpenDatabase(contents);
  CClientConfig config;
  config.m_addCityCounters = {74};
  CCountryChooser chooser(&database_);
  chooser.LoadSettings(config);
  chooser.FillCountries();
  chooser.PushRecentCountry(74);  // already first: nothing moves
  EXPECT_EQ(chooser.GetRecentCountries(), (std::vector<DWORD>{74}));
  for (DWORD id = 100; id < 110; ++id) chooser.PushRecentCountry(id);
  EXPECT_EQ(chooser.GetRecentCountries(), (std::vector<DWORD>{109, 108, 107, 106, 105, 104, 103, 102, 101, 100}));
  // A repeated id moves to the front without appearing twice: 104 leaves its place between 105 and
  // 103.
  chooser.PushRecentCountry(104);
  EXPECT_EQ(chooser.GetRecentCountries(), (std::vector<DWORD>{104, 109, 108, 107, 106, 105, 103, 102, 101, 100}));
  chooser.PushRecentCountry(9999);  // not in the database
  EXPECT_EQ(chooser.GetRecentCountries().size(), 10u);
  const auto entries = Texts(chooser.GetCountryEntries());
  // Entry 0 is Land E (104) and entry 9 is Land A (100); the separator is entry 10, and the full
  // list starts at 11 with Australia, id 12.
  EXPECT_EQ(entries[0], "Land E");
  EXPECT_EQ(entries[1], "Land J");
  EXPECT_EQ(entries[9], "Land A");
  EXPECT_EQ(entries[10], "----------------");
  EXPECT_EQ(FdbRecordDword(chooser.CountryAt(9), 0), 100u);
  EXPECT_EQ(FdbRecordDword(chooser.CountryAt(11), 0), 12u);  // the full list begins after it: Australia
}

TEST_F(CountryChooserTest, LetterKeysMoveThroughTheCitiesOfThatLetter) {
  CClientConfig config;
  CCountryChooser chooser(&database_);
  chooser.LoadSettings(config);
  chooser.FillCountries();
  chooser.ChooseCountry(1);  // Germany: Aachen Augsburg Berlin Bonn Bremen Mosbach Munich
  chooser.FillCities();
  struct Case {
    int selected;
    int key;
    int row;
  };
  // If the selected row already starts with the key's letter, the next row of that letter is
  // found, and -1 at the last one with no wrap. Case {4,'B',-1} is Bremen. Otherwise the first row
  // of that letter is found: {4,'A',0} and {2,'M',5}. A letter no city starts with, a digit, or no
  // selection (-1) gives -1.
  const Case cases[] = {
      {0, 'B', 2}, {2, 'B', 3}, {3, 'B', 4}, {4, 'B', -1}, {4, 'A', 0}, {0, 'A', 1},
      {6, 'M', -1}, {2, 'M', 5}, {0, 'Z', -1}, {0, 'C', -1}, {0, '1', -1}, {-1, 'B', -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooser.FindLetterRow(c.selected, c.key), c.row) << c.selected << " " << static_cast<char>(c.key);
}

}  // namespace
