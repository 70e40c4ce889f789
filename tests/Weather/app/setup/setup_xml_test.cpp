// Seeding from "Setup.xml" and the previous version's favourites, on the small database and the
// stand-in service.
#include "cities/favorites_list.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"
#include "config/client_config.h"
#include "fake_service.h"
#include "registry/vo_registry.h"
#include "setup/setup_xml.h"
#include "small_cities_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class SetupXmlTest : public qor::test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    AddSource(1, u"Built-in", 31);
    AddSource(3, u"US National Weather Service", 0);
    image_ = BuildCitiesDb(qor::test::SmallCitiesDb());
    ASSERT_TRUE(db_.Attach(image_.data(), static_cast<DWORD>(image_.size()), &GUID_CitiesDatabase));
    std::filesystem::create_directories(device_.HostPath("\\Program Files\\Qor Weather"));
    GetFavoritesList().Load();
    CClientConfig& config = GetClientConfig();
    config.Load();
    config.m_dwViewsOptions = 0x300;
    config.m_dwUnits = 0x110;
    config.m_dwTodayHeader = 0;
    config.m_bUpdateOnAdd = 1;
    TakeLog();
  }
  std::filesystem::path SetupFile() { return device_.HostPath("\\Program Files\\Qor Weather\\Setup.xml"); }
  void WriteSetup(const std::string& text) { std::ofstream(SetupFile(), std::ios::binary) << text; }
  BOOL Import() { return ImportSetupXml(u"\\Program Files\\Qor Weather\\", &db_); }
  std::vector<DWORD> Favorites() {
    std::vector<DWORD> ids;
    for (int i = 0; i < GetFavoritesList().GetCount(); ++i) ids.push_back(GetFavoritesList().GetAt(i)->id);
    return ids;
  }

  // Declared before db_, so the bytes db_ was attached to are destroyed after it.
  std::vector<BYTE> image_;
  CFastDB db_;
};

// Only Albany, NY and Munich end up as favourites (ids 2 and 6). Nowhere in XX and Albany in state
// ZZ are not in the database, and the town element is skipped even though Bonn is.
const char* const kFullSetup =
    "<?xml version=\"1.0\"?>\n"
    "<setup>\n"
    "  <cities>\n"
    "    <city country=\"US\" state=\"NY\" city=\"Albany\"/>\n"
    "    <city country=\"DE\" city=\"Munich\"/>\n"
    "    <city country=\"XX\" city=\"Nowhere\"/>\n"
    "    <city country=\"US\" state=\"ZZ\" city=\"Albany\"/>\n"
    "    <town country=\"DE\" city=\"Bonn\"/>\n"
    "  </cities>\n"
    "  <today>\n"
    "    <view days=\"Wide\"/><time type=\"up\"/><header type=\"none\"/><skin/>\n"
    "    <units temp=\"FAHRENHEIT\" speed=\"km/hr\" pressure=\"in\"/>\n"
    "  </today>\n"
    "  <sync><options added=\"no\"/></sync>\n"
    "</setup>\n";

TEST_F(SetupXmlTest, AppliesCitiesSettingsAndSkinThenDeletesTheFile) {
  WriteSetup(kFullSetup);
  ASSERT_TRUE(Import());
  EXPECT_EQ(Favorites(), (std::vector<DWORD>{2, 6}));
  // The US city is requested from source 3 by its coordinates, and Munich from source 1 by a
  // five-digit code, one add each.
  EXPECT_EQ(TakeLog(), "add 3 42.650|-73.750\nadd 1 00006\n");
  CVORegistry settings(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", FALSE, FALSE);
  EXPECT_EQ(settings.GetDWORD(u"Views options", 0), 0x321u);
  EXPECT_EQ(settings.GetDWORD(u"Units", 0), 0x211u);  // pressure "in" is not accepted
  // A default of 9, where the expected value is 2 or 0, keeps a missing value from passing.
  EXPECT_EQ(settings.GetDWORD(u"Today header", 9), 2u);
  EXPECT_EQ(settings.GetDWORD(u"Update on add", 9), 0u);
  CVORegistry skin(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Skins\\Current", FALSE, FALSE);
  EXPECT_EQ(skin.GetString(u"Name", nullptr), CString(u"Default"));
  // The file is deleted only after a successful import; the failing cases below leave it in place.
  EXPECT_FALSE(std::filesystem::exists(SetupFile()));
}

// While a favourite exists the cities are skipped, but the settings still apply, as the changed
// units show.
TEST_F(SetupXmlTest, CitiesAreSkippedWhileAFavoriteExists) {
  auto* existing = new CFavoriteCity;
  existing->id = 5;
  ASSERT_TRUE(existing->SetSource(1, TRUE, u"00005"));
  GetFavoritesList().Add(existing);
  WriteSetup(kFullSetup);
  ASSERT_TRUE(Import());
  EXPECT_EQ(Favorites(), (std::vector<DWORD>{5}));
  EXPECT_EQ(GetClientConfig().m_dwUnits, 0x211u);
}

TEST_F(SetupXmlTest, UnreadableDocumentsChangeNothingAndStay) {
  EXPECT_FALSE(Import());  // no file
  // Each document is malformed: an unclosed today element, an empty file and an unterminated tag.
  // Each fails, stays on disk and leaves the config as it was.
  for (const char* bad : {"<setup><today><view days=\"wide\"/></setup>", "", "<setup"}) {
    WriteSetup(bad);
    EXPECT_FALSE(Import()) << bad;
    EXPECT_TRUE(std::filesystem::exists(SetupFile())) << bad;
  }
  EXPECT_EQ(GetClientConfig().m_dwViewsOptions, 0x300u);
  // A well-formed document whose values are not accepted still imports successfully, but it
  // changes neither the units nor the views options.
  WriteSetup("<setup><today><units temp=\"kelvin\"/><view days=\"\"/></today></setup>");
  EXPECT_TRUE(Import());
  EXPECT_EQ(GetClientConfig().m_dwUnits, 0x110u);
  EXPECT_EQ(GetClientConfig().m_dwViewsOptions, 0x300u);
}

TEST_F(SetupXmlTest, PreviousVersionFavoritesThenAnUpdate) {
  const CString root = u"Software\\Qor Software House\\Qor Weather\\Settings\\Favorite Cities\\";
  struct Old {
    LPCWSTR key;
    DWORD chosen;
    LPCWSTR name, state, country;
  };
  // Entry b is not chosen and Atlantis in Nowhere is not in the database, so only St. Louis and
  // Berlin become favourites, ids 3 and 5.
  for (const Old& old : {Old{u"a", 1, u"St. Louis", u"Missouri", u"United States"},
                         Old{u"b", 0, u"Bonn", u"", u"Germany"}, Old{u"c", 1, u"Berlin", u"", u"Germany"},
                         Old{u"d", 1, u"Atlantis", u"", u"Nowhere"}}) {
    CVORegistry key(HKEY_CURRENT_USER, root + old.key, TRUE, TRUE);
    key.SetDWORD(u"Chosen", old.chosen);
    key.SetString(u"Name", old.name);
    key.SetString(u"State", old.state);
    key.SetString(u"Country", old.country);
  }
  // Seeding from the old favourites ends with an update of all requests, seen as update-all 1 in
  // the log.
  EXPECT_TRUE(ApplySetupXml(&db_));
  EXPECT_EQ(Favorites(), (std::vector<DWORD>{3, 5}));
  const std::string log = TakeLog();
  EXPECT_NE(log.find("update-all 1"), std::string::npos) << log;
  // A database that was never attached makes the apply fail.
  CFastDB closed;
  EXPECT_FALSE(ApplySetupXml(&closed));
}

// Counts occurrences that do not overlap: the search resumes after the end of each match, so
// Count("aaaa", "aa") is 2.
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Seeded cities obey the favourites' rules: a city once, and at most ten of them, each with
// its service requests and no more.
TEST_F(SetupXmlTest, ImportedCitiesAreTenAtMostAndEachOnce) {
  std::string copies = "<setup><cities>";
  // Five hundred copies of Bonn give one favourite, id 8, and one add request.
  for (int i = 0; i < 500; ++i) copies += "<city country=\"DE\" city=\"Bonn\"/>";
  copies += "</cities></setup>";
  WriteSetup(copies);
  ASSERT_TRUE(Import());
  EXPECT_EQ(Favorites(), (std::vector<DWORD>{8}));
  EXPECT_EQ(TakeLog(), "add 1 00008\n");

  // Removing Bonn empties the list again, and TakeLog drops whatever the removal logged before the
  // second import.
  GetFavoritesList().RemoveById(8);
  TakeLog();
  // Twelve cities the database has (Bonn twice among them): the first ten distinct ones.
  WriteSetup(
      "<setup><cities>"
      "<city country=\"DE\" city=\"Bonn\"/><city country=\"US\" state=\"NY\" city=\"New York\"/>"
      "<city country=\"US\" state=\"NY\" city=\"Albany\"/><city country=\"DE\" city=\"bonn\"/>"
      "<city country=\"US\" state=\"MO\" city=\"St. Louis\"/><city country=\"US\" state=\"MO\" city=\"Kansas City\"/>"
      "<city country=\"DE\" city=\"Berlin\"/><city country=\"DE\" city=\"Munich\"/>"
      "<city country=\"DE\" city=\"Mosbach\"/><city country=\"DE\" city=\"Aachen\"/>"
      "<city country=\"DE\" city=\"Augsburg\"/><city country=\"DE\" city=\"Bremen\"/>"
      "<city country=\"AU\" city=\"Sydney\"/>"
      "</cities></setup>");
  ASSERT_TRUE(Import());
  // Bonn (8) comes first, and the lower-case bonn counts as the same city. Bremen, the eleventh
  // distinct city, is left out, and so is Sydney.
  EXPECT_EQ(Favorites(), (std::vector<DWORD>{8, 1, 2, 3, 4, 5, 6, 7, 9, 10}));
  const std::string log = TakeLog();
  EXPECT_EQ(Count(log, "add "), 10u) << log;
  CVORegistry order(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Cities", FALSE, FALSE);
  DWORD type = 0, size = 0;
  // A null data buffer asks only for the value's size: 40 bytes is ten 4-byte identifiers.
  ASSERT_EQ(RegQueryValueExW(order.GetKey(), u"Order", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 40u) << "ten identifiers stored";
}

}  // namespace
