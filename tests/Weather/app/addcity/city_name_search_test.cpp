// The by-name list: custom cities and every city with no text, prefix matches of every name a
// city is found by with a text, and what a row's city is.
#include "addcity/city_name_search.h"
#include "cities/cities_list.h"
#include "open_cities_db.h"

#include <gtest/gtest.h>

namespace {

using qor::test::Utf8;

// A city list the tests fill themselves. Each added city also gets a NeighbourID of 3 and a zone
// bias of 360, so a test can see that FillCity copies a custom city's fields.
class CustomCities : public CCitiesList {
 public:
  CQorCity* Add(DWORD id, LPCWSTR name, DWORD country, DWORD state) {
    auto city = std::make_unique<CQorCity>();
    city->id = id;
    city->Name = name;
    city->CountryID = country;
    city->StateID = state;
    city->NeighbourID = 3;
    city->Timezone.Bias = 360;
    CQorCity* raw = city.get();
    // The list owns the city after Append; the pointer returned stays valid only while `custom`
    // lives.
    Append(std::move(city));
    return raw;
  }
};

class CityNameSearchTest : public qor::test::OpenCitiesDbTest {};

TEST_F(CityNameSearchTest, EmptyTextListsCustomCitiesThenEveryCityByName) {
  CustomCities custom;
  custom.Add(1000000001, u"Cabin", 214, 6);
  custom.Add(1000000002, u"Farm", 74, 0);
  CCityNameSearch search(&database_, &custom);
  // With no text, the 2 custom rows come first and the 13 database cities follow by name. Rows run
  // 0..14, so row 15 below is past the end and gives empty text.
  ASSERT_EQ(search.Search(u""), 2u + 13u);
  EXPECT_EQ(Utf8(search.GetRowText(0, 0)), "Custom: Cabin");
  // Country 214 with state 6 shows as "US (MO)"; a city with state 0, like row 1's, shows only the
  // short country.
  EXPECT_EQ(Utf8(search.GetRowText(0, 1)), "US (MO)");
  EXPECT_EQ(Utf8(search.GetRowText(1, 1)), "DE");
  EXPECT_EQ(Utf8(search.GetRowText(2, 0)), "Aachen");
  EXPECT_EQ(Utf8(search.GetRowText(2, 1)), "DE");
  EXPECT_EQ(Utf8(search.GetRowText(3, 0)), "Albany");
  EXPECT_EQ(Utf8(search.GetRowText(3, 1)), "US (NY)");
  EXPECT_TRUE(search.IsCustomRow(1));
  EXPECT_FALSE(search.IsCustomRow(2));
  EXPECT_EQ(Utf8(search.GetRowText(15, 0)), "");

  CQorCity chosen;
  ASSERT_TRUE(search.FillCity(0, &chosen));
  EXPECT_EQ(chosen.id, 1000000001u);
  EXPECT_EQ(chosen.NeighbourID, 3u);
  EXPECT_EQ(chosen.Timezone.Bias, 360);
  // Row 3 is Albany, database id 2; FillCity also fills its ShortState from the database.
  ASSERT_TRUE(search.FillCity(3, &chosen));
  EXPECT_EQ(chosen.id, 2u);
  EXPECT_EQ(Utf8(chosen.ShortState), "NY");
}

TEST_F(CityNameSearchTest, TextMatchesTheBeginningOfEveryNameACityIsFoundBy) {
  CCityNameSearch search(&database_, nullptr);
  struct Case {
    const char16_t* text;
    std::vector<std::string> rows;
  };
  // Matching ignores case ("m" finds Mosbach) and spaces ("new y"). A city found by another name
  // shows as that name followed by the main name in brackets.
  const Case cases[] = {
      {u"Mu", {"Munich"}},
      {u"m", {"Mosbach", "Munich", "München (Munich)"}},
      {u"Big", {"Big Apple (New York)"}},
      {u"new y", {"New York"}},
      {u"Zz", {}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(search.Search(c.text), c.rows.size()) << Utf8(CString(c.text));
    for (size_t row = 0; row < c.rows.size(); ++row)
      EXPECT_EQ(Utf8(search.GetRowText(static_cast<DWORD>(row), 0)), c.rows[row]);
  }
  // "Big" gives one row, so row 1 is past the end and FillCity fails on it.
  search.Search(u"Big");
  EXPECT_EQ(Utf8(search.GetRowText(0, 1)), "US (NY)");
  CQorCity chosen;
  ASSERT_TRUE(search.FillCity(0, &chosen));
  EXPECT_EQ(chosen.id, 1u);
  EXPECT_EQ(Utf8(chosen.Name), "New York");
  EXPECT_FALSE(search.FillCity(1, &chosen));
}

TEST_F(CityNameSearchTest, ClearingTheTextBringsCustomCitiesBackOnTop) {
  CustomCities custom;
  custom.Add(1000000001, u"Cabin", 214, 6);
  CCityNameSearch search(&database_, &custom);
  EXPECT_EQ(search.Search(u"Cab"), 0u);  // custom cities are found only with no text
  EXPECT_FALSE(search.IsCustomRow(0));
  // A null text lists the same rows as an empty one.
  search.Search(nullptr);
  EXPECT_TRUE(search.IsCustomRow(0));
  EXPECT_EQ(Utf8(search.GetRowText(0, 0)), "Custom: Cabin");
}

TEST_F(CityNameSearchTest, WithoutADatabaseOnlyCustomCitiesAreListed) {
  CustomCities custom;
  custom.Add(1000000001, u"Cabin", 214, 6);
  // With a null database, a search with text finds nothing. A custom row gets no country column,
  // and FillCity cannot fill it.
  CCityNameSearch search(nullptr, &custom);
  EXPECT_EQ(search.Search(u""), 1u);
  EXPECT_EQ(Utf8(search.GetRowText(0, 1)), "");
  EXPECT_EQ(search.Search(u"C"), 0u);
  CQorCity chosen;
  EXPECT_FALSE(search.FillCity(0, &chosen));
}

}  // namespace
