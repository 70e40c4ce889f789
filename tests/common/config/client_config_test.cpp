// The settings object against a fresh device registry: defaults by locale, values written back,
// the saved set and the add-city text.
#include "config/app_path.h"
#include "config/client_config.h"
#include "maps/string_map.h"
#include "registry/vo_registry.h"
#include "temp_device.h"

#include <win/registry.h>
#include <win/system_info.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each char16_t into a char. This is enough for the ASCII names used in the traces.
std::string Narrow(LPCWSTR text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

// Opens for reading only, so checking never creates the key Load must leave alone.
bool SettingsKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Both flags FALSE: a missing key or a missing value gives false without creating anything.
bool ReadSetting(LPCWSTR name, DWORD* value) {
  CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, FALSE, FALSE);
  return key.GetKey() && key.QueryDWORD(name, value);
}

CString ReadSettingText(LPCWSTR name) {
  CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, FALSE, FALSE);
  // A missing key gives an empty CString.
  return key.GetKey() ? key.GetString(name, nullptr) : CString();
}

// Changes only the measurement field and keeps the rest of the device settings as they are.
void SetMeasure(LPCWSTR measure) {
  qor::device_settings::Settings settings = qor::device_settings::Current();
  settings.measure = measure;
  ASSERT_TRUE(qor::device_settings::Write(settings));
}

void SetAppPath(LPCWSTR path) {
  CVORegistry key(HKEY_LOCAL_MACHINE, QOR_PROGRAM_KEY, TRUE, TRUE);
  ASSERT_TRUE(key.SetString(u"AppPath", path));
}

// DeviceTest gives each test a fresh device registry.
class ClientConfigTest : public qor::test::DeviceTest {};

struct LocaleCase {
  LPCWSTR measure;  // null: the setting is missing
  DWORD units;
};

TEST_F(ClientConfigTest, FirstStartTakesDefaultsByLocaleAndCreatesNothing) {
  // The device's own default is the U.S. system.
  const LocaleCase cases[] = {{nullptr, 0x301}, {u"0", 0x110}, {u"1", 0x301}};
  for (const LocaleCase& c : cases) {
    SCOPED_TRACE(c.measure ? Narrow(c.measure) : "missing");
    // The missing case runs first, because once a measure is written it is not removed between
    // cases.
    if (c.measure) SetMeasure(c.measure);
    CClientConfig config;
    config.Load();
    EXPECT_EQ(config.m_dwUnits, c.units);
    // With no settings key, Load takes defaults without creating the key.
    EXPECT_FALSE(SettingsKeyExists());
  }
  CClientConfig config;
  config.Load();
  EXPECT_TRUE(config.m_bUpdateOnAdd);
  EXPECT_EQ(config.m_dwViewsOptions, 16u);
  EXPECT_EQ(config.m_dwNumOnScreen, 3u);
  EXPECT_TRUE(config.m_bTodayIcon);
  EXPECT_EQ(config.m_dwViewMode, 1u);
  EXPECT_EQ(config.m_dwMainViewMode, 1u);
  EXPECT_EQ(config.m_dwGlobeOptions, 6u);
  EXPECT_EQ(config.m_dwGlobeCitiesOptions, 1u);
  EXPECT_EQ(config.m_dwGlobeAnimationDuration, 200u);
  EXPECT_EQ(config.m_dwAddCityCity, 0u);
  EXPECT_TRUE(config.m_addCityCounters.empty());
}

TEST_F(ClientConfigTest, MissingValuesOfAnExistingKeyAreWrittenBackAndPresentOnesKept) {
  // Measure "0" alone would give 0x110, so reading 0x222 shows that a stored value wins over the
  // locale.
  SetMeasure(u"0");
  {
    CVORegistry key(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, TRUE, TRUE);
    // Only these two values exist. Load must write every other value.
    key.SetDWORD(u"Units", 0x222);
    key.SetDWORD(u"Num on screen", 5);
  }
  CClientConfig config;
  config.Load();
  EXPECT_EQ(config.m_dwUnits, 0x222u);
  EXPECT_EQ(config.m_dwNumOnScreen, 5u);

  // Every value Load writes back: the defaults, plus the two stored values kept as they were.
  const struct {
    LPCWSTR name;
    DWORD value;
  } written[] = {{u"Update on add", 1},    {u"Views options", 16},      {u"Options tab", 0},
                 {u"Today icon", 1},       {u"Today header", 0},        {u"Today header place", 0},
                 {u"View mode", 1},        {u"Main view mode", 1},      {u"Current City Index", 0},
                 {u"Globe Cities Options", 1}, {u"Globe Options", 6},   {u"Globe Weather", 0},
                 {u"Globe Animation Dur", 200}, {u"Units", 0x222},      {u"Num on screen", 5}};
  for (const auto& w : written) {
    SCOPED_TRACE(Narrow(w.name));
    // Starting at 0xFFFF, a read that does nothing cannot match any expected value.
    DWORD stored = 0xFFFF;
    EXPECT_TRUE(ReadSetting(w.name, &stored));
    EXPECT_EQ(stored, w.value);
  }
  EXPECT_EQ(ReadSettingText(u"Add City Options"), CString(u""));
  // Text values are written back too: an empty add-city text and the relative cache folder
  // "Cache\\".
  EXPECT_EQ(ReadSettingText(u"Cache Dir"), CString(u"Cache\\"));
}

TEST_F(ClientConfigTest, FoldersFollowTheInstalledProgram) {
  SetAppPath(u"\\Program Files\\Weather");
  CClientConfig config;
  // The app path gets a trailing backslash and keeps its case. The default cache folder is the app
  // path plus "Cache\\".
  EXPECT_EQ(config.GetAppPath(), CString(u"\\Program Files\\Weather\\"));
  EXPECT_EQ(config.GetDefaultCacheDir(), CString(u"\\Program Files\\Weather\\Cache\\"));
  config.Load();
  // With no stored folder, the cache folder is the default.
  EXPECT_EQ(config.GetCacheDir(), CString(u"\\Program Files\\Weather\\Cache\\"));
  // Satellite images go in a folder under the cache folder.
  EXPECT_EQ(config.GetSatelliteImagesDir(), CString(u"\\Program Files\\Weather\\Cache\\SatelliteImages\\"));

  // A stored cache folder without its backslash gets one.
  CVORegistry(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, TRUE, TRUE).SetString(u"Cache Dir", u"\\Storage Card\\Cache");
  config.Load();
  // The stored "\\Storage Card\\Cache" becomes "\\Storage Card\\Cache\\", and the current-weather
  // folder is built on top of it.
  EXPECT_EQ(config.GetCurrentWeatherDir(), CString(u"\\Storage Card\\Cache\\CurrentWeather\\"));
}

TEST_F(ClientConfigTest, ProcessWideAppPathIsLowerCasedAndCanBeOverridden) {
  SetAppPath(u"\\Program Files\\Qor Weather");
  // The path is lower-cased and given a trailing backslash.
  EXPECT_EQ(GetAppPath(), CString(u"\\program files\\qor weather\\"));
  // Cached: a later change of the key is not seen.
  SetAppPath(u"\\Elsewhere");
  EXPECT_EQ(GetAppPath(), CString(u"\\program files\\qor weather\\"));
  // A path given as an argument replaces the cached one. The backslash is added only when it is
  // missing.
  EXPECT_EQ(GetAppPath(u"\\My Folder"), CString(u"\\My Folder\\"));
  EXPECT_EQ(GetAppPath(u"\\Other\\"), CString(u"\\Other\\"));
  // The override lasts for later calls made without an argument.
  EXPECT_EQ(GetAppPath(), CString(u"\\Other\\"));
}

TEST_F(ClientConfigTest, ProcessWideAppPathIsEmptyWithoutTheProgram) {
  // Without the program key the result is empty, and asking does not create the key.
  EXPECT_EQ(GetAppPath(), CString());
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, QOR_PROGRAM_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
}

struct AddCityCase {
  LPCWSTR text;
  DWORD city;
  std::vector<DWORD> counters;
};

TEST_F(ClientConfigTest, AddCityOptionsAreReadUpToTheFirstGap) {
  // Counters are read as cnt0, cnt1 and so on, up to the first missing index, in any text order,
  // so cnt2 after a gap is dropped. A non-numeric city reads as 0, and a bad cnt0 ends the
  // counters. In the last case city=9 comes before the piece without '=' and is kept, while cnt0=1
  // after it is lost.
  const AddCityCase cases[] = {
      {u"city=7;cnt0=2;cnt2=5", 7, {2}},
      {u"cnt1=4;cnt0=3;city=12", 12, {3, 4}},
      {u"city=abc;cnt0=x;cnt1=1", 0, {}},
      {u"", 0, {}},
      {u"city=9;broken;cnt0=1", 9, {}},
  };
  for (const AddCityCase& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    CVORegistry(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, TRUE, TRUE).SetString(u"Add City Options", c.text);
    CClientConfig config;
    // Filling the counters in advance shows that Load replaces them and does not append to them.
    config.m_addCityCounters = {99, 98, 97};
    config.Load();
    EXPECT_EQ(config.m_dwAddCityCity, c.city);
    EXPECT_EQ(config.m_addCityCounters, c.counters);
  }
}

// Counts saves through the user-data pointer.
void CountSave(void* userData) { ++*static_cast<int*>(userData); }

TEST_F(ClientConfigTest, SaveWritesTheEditedSetAndTheAddCityText) {
  CClientConfig config;
  config.Load();
  int saved = 0;
  config.SetSavedCallback(&CountSave, &saved);
  // On a fresh device, Save creates the key and calls the callback once.
  config.Save();
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(SettingsKeyExists());
  EXPECT_EQ(ReadSettingText(u"Add City Options"), CString(u""));
  DWORD value = 0;
  // Main view mode is not in the saved set, so it stays absent.
  EXPECT_FALSE(ReadSetting(u"Main view mode", &value)) << "not one of the saved values";

  config.m_bUpdateOnAdd = 7;  // stored as 0/1
  config.m_dwUnits = 0x201;
  config.m_dwOptionsTab = 2;
  config.m_dwAddCityCity = 12;
  // A counter of 0 is still written, because its index exists.
  config.m_addCityCounters = {3, 0};
  config.Save();
  EXPECT_EQ(saved, 2);
  ASSERT_TRUE(ReadSetting(u"Update on add", &value));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(ReadSetting(u"Units", &value));
  EXPECT_EQ(value, 0x201u);
  ASSERT_TRUE(ReadSetting(u"Options tab", &value));
  EXPECT_EQ(value, 2u);

  // The pairs stand in the map's order: compare them as a map.
  CStringMap pairs;
  pairs.FromString(ReadSettingText(u"Add City Options"), u';', u'=');
  // city, cnt0 and cnt1: exactly one pair per counter, plus the city.
  EXPECT_EQ(pairs.GetCount(), 3u);
  DWORD number = 0;
  EXPECT_TRUE(pairs.GetUInt(CString(u"city"), number) && number == 12);
  EXPECT_TRUE(pairs.GetUInt(CString(u"cnt0"), number) && number == 3);
  EXPECT_TRUE(pairs.GetUInt(CString(u"cnt1"), number) && number == 0);

  CClientConfig reread;
  reread.Load();
  EXPECT_EQ(reread.m_dwAddCityCity, 12u);
  // Reading back yields the same city and counters, including the counter of 0.
  EXPECT_EQ(reread.m_addCityCounters, (std::vector<DWORD>{3, 0}));
}

// Two programs with the settings open: each save writes only what that program changed, so the
// other's saves made since it read them stay.
TEST_F(ClientConfigTest, SavesKeepWhatAnotherProgramSavedMeanwhile) {
  // Three settings objects stand in for three programs. Each one remembers the values as it last
  // read or saved them.
  CClientConfig program;
  program.Load();
  program.Save();  // the key and every value
  CClientConfig item;
  item.Load();
  item.m_bTodayIcon = FALSE;
  // SaveViewSettings writes only the view settings.
  item.SaveViewSettings();
  CClientConfig options;
  options.Load();
  options.m_dwUnits = 0x301;
  options.Save();

  program.m_dwOptionsTab = 3;
  // The program changed neither Today icon nor Units since its own save, so its Save leaves the
  // values the other two wrote.
  program.Save();
  DWORD value = 0;
  ASSERT_TRUE(ReadSetting(u"Today icon", &value));
  EXPECT_EQ(value, 0u) << "the item's save was written over";
  ASSERT_TRUE(ReadSetting(u"Units", &value));
  EXPECT_EQ(value, 0x301u) << "the options program's save was written over";
  ASSERT_TRUE(ReadSetting(u"Options tab", &value));
  EXPECT_EQ(value, 3u);

  // A value this program changes is written, whatever another saved.
  program.m_dwUnits = 0x110;
  // Units differs from what this program last saved, so it is written even though another program
  // changed it.
  program.Save();
  ASSERT_TRUE(ReadSetting(u"Units", &value));
  EXPECT_EQ(value, 0x110u);
  // Read again, the view settings are the stored ones.
  program.ReadViewSettings();
  // ReadViewSettings picks up the item's FALSE.
  EXPECT_FALSE(program.m_bTodayIcon);
}

TEST_F(ClientConfigTest, ImmediateSettersWriteOneValueEach) {
  CClientConfig config;
  config.Load();
  // The default of 6 becomes 4, so clearing sky removes the value 2.
  config.SetGlobeSky(false);
  DWORD value = 0;
  ASSERT_TRUE(ReadSetting(u"Globe Options", &value));
  EXPECT_EQ(value, 4u);
  config.SetGlobeNight(true);
  config.SetGlobeAnimation(false);
  ASSERT_TRUE(ReadSetting(u"Globe Options", &value));
  // Night adds 1 and turning animation off removes 4: 4 becomes 1.
  EXPECT_EQ(value, 1u);
  // Each setter writes its value at once, with no Save.
  config.SetCurrentCityIndex(4);
  config.SetGlobeWeather(2);
  config.SetGlobeCitiesOptions(3);
  ASSERT_TRUE(ReadSetting(u"Current City Index", &value));
  EXPECT_EQ(value, 4u);
  ASSERT_TRUE(ReadSetting(u"Globe Weather", &value));
  EXPECT_EQ(value, 2u);
  ASSERT_TRUE(ReadSetting(u"Globe Cities Options", &value));
  EXPECT_EQ(value, 3u);
}

}  // namespace
