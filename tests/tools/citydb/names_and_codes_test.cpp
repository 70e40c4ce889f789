// The generator's helpers: names in plain letters, area codes by place name, and the zone
// boundaries of the tz-lookup data package.
#include "area_codes.h"
#include "plain_name.h"
#include "zone_boundaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A place of the geocoding data, in one language.
AreaCodes::Place At(const char16_t* folded, const char* region, const char* prefix) {
  return {folded, region, prefix, folded, "en", 0, 1};
}

TEST(PlainLetters, LatinLettersWithMarksBecomePlain) {
  struct Case {
    std::u16string name;
    const char* plain;  // "" = no plain spelling of its own
  };
  const Case cases[] = {
      {u"Zürich", "Zurich"},          {u"Kraków", "Krakow"},
      {u"Łódź", "Lodz"},              {u"São Paulo", "Sao Paulo"},
      {u"Reykjavík", "Reykjavik"},    {u"Gießen", "Giessen"},
      {u"Ærøskøbing", "AEroskobing"}, {u"Būr Sa\u2018īd", "Bur Sa'id"},
      {u"Berlin", ""},                // plain already
      {u"Москва", ""},                // another script
      {u"Zürich 東", ""},             // partly another script
  };
  for (const Case& c : cases) EXPECT_EQ(Narrow(PlainLetters(c.name)), c.plain) << Narrow(c.name);
  EXPECT_EQ(Narrow(FoldedName(u"Zürich")), "zurich");
  EXPECT_EQ(Narrow(FoldedName(u"SANTA CRUZ")), "santa cruz");
  EXPECT_EQ(FoldedName(u"Москва"), u"");
}

TEST(AreaCodes, ShortestPrefixNamedAfterThePlace) {
  AreaCodes codes({{49, {At(u"berlin", "", "30"), At(u"berlin", "", "3033"), At(u"gross wusterwitz", "", "33839")}},
                   {41, {At(u"zurich", "", "44"), At(u"zurich", "", "43"), At(u"luzern", "", "41"), At(u"baden", "", "56")}},
                   {43, {At(u"wien", "", "12"), At(u"wien", "", "13"), At(u"wien", "", "19"), At(u"vienna", "", "12"),
                         At(u"vienna", "", "13"), At(u"vienna", "", "19"), At(u"modling", "", "2236")}},
                   {1, {At(u"boise", "ID", "208362"), At(u"boise", "ID", "208345"), At(u"boise", "ID", "986200"),
                        At(u"springfield", "IL", "217522"), At(u"springfield", "MA", "413734")}}});
  struct Case {
    int callingCode;
    std::u16string name;
    const char* region;
    const char* code;
  };
  const Case cases[] = {
      {49, u"Berlin", "", "30"},
      {49, u"Groß Wusterwitz", "", "33839"},  // found through its plain spelling
      {41, u"Zürich", "", "43"},               // two of one length, and 4 begins Luzern's too: the smaller
      {43, u"Wien", "", "1"},                  // 12 to 19 are all Vienna's (in either language): 1
      {1, u"Boise", "ID", "208"},              // the area code most exchanges begin with
      {1, u"Springfield", "MA", "413"},
      {1, u"Springfield", "MO", ""},           // the data names no Springfield in that state
      {49, u"Hamburg", "", ""},
      {44, u"Berlin", "", ""},                 // another calling code
      {49, u"Москва", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(codes.Find(c.callingCode, c.name, c.region), c.code) << Narrow(FoldedName(c.name));
}

TEST(AreaCodes, NamesInTheDatasOtherLanguages) {
  AreaCodes codes({{49,
                    {{u"koln", "", "221", u"Köln", "de"}, {u"cologne", "", "221", u"Cologne", "en"},
                     {u"koln-porz", "", "2203", u"Köln-Porz", "de"}, {u"cologne-porz", "", "2203", u"Cologne-Porz", "en"}}},
                   {41,
                    {{u"biel", "", "32", u"Biel", "de", 0, 2}, {u"neuenburg", "", "32", u"Neuenburg", "de", 1, 2},
                     {u"bienne", "", "32", u"Bienne", "en", 0, 2}, {u"neuchatel", "", "32", u"Neuchâtel", "en", 1, 2}}}});
  EXPECT_EQ(codes.OtherNames(49, u"Köln", "221"), std::vector<std::u16string>{u"Cologne"});
  EXPECT_EQ(codes.OtherNames(49, u"Cologne", "221"), std::vector<std::u16string>{u"Köln"});
  EXPECT_EQ(codes.OtherNames(49, u"Köln", "30"), std::vector<std::u16string>{});  // not that place's code
  EXPECT_EQ(codes.OtherNames(41, u"Neuchâtel", "32"), std::vector<std::u16string>{u"Neuenburg"});
}

TEST(AreaCodes, FromTheLibrarysGeocodingData) {
  const AreaCodes codes = AreaCodes::FromGeocodingData();
  EXPECT_EQ(codes.Find(49, u"Berlin", ""), "30");
  EXPECT_EQ(codes.Find(43, u"Wien", ""), "1");
  EXPECT_EQ(codes.Find(1, u"Boise", "ID"), "208");
  EXPECT_EQ(codes.Find(61, u"Sydney", ""), "");  // its data names exchanges
  EXPECT_EQ(codes.OtherNames(49, u"Munich", "89"), std::vector<std::u16string>{u"München"});
  EXPECT_GT(codes.CallingCodes().size(), 100u);
}

TEST(ZoneBoundaries, ZonesOfThePackagesTree) {
  const ZoneBoundaries zones = ZoneBoundaries::Load(QOR_DATA_PACKAGES "/@photostructure/tz-lookup/tz.js");
  struct Case {
    double latitude, longitude;
    const char* zone;
  };
  const Case cases[] = {
      {47.37, 8.55, "Europe/Zurich"},     {47.14, 9.52, "Europe/Vaduz"},  // Vaduz lies 70 km from Zurich
      {41.85, -87.65, "America/Chicago"}, {39.77, -86.16, "America/Indiana/Indianapolis"},
      {18.98, 72.83, "Asia/Kolkata"},     {-33.87, 151.21, "Australia/Sydney"},
      {90, 0, "Etc/GMT"},                 {91, 0, ""},
      {0, 181, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zones.ZoneAt(c.latitude, c.longitude), c.zone) << c.latitude << " " << c.longitude;
}

}  // namespace
