// How the item learns whether it sits in a container, and what its settings save writes.
#include "config/client_config.h"
#include "temp_device.h"
#include "today_window.h"

#include <gtest/gtest.h>

namespace {

// Each test writes the item's registry values under HKEY_LOCAL_MACHINE before it calls
// ReadTodayItemSettings, so the reader meets exactly the keys a test sets up.
class ItemSettings : public qor::test::DeviceTest {
 protected:
  // Creates the key, or opens it if it already exists, then stores a REG_DWORD; the results of the
  // registry calls are not checked.
  static void SetDword(const std::u16string& key, LPCWSTR name, DWORD value) {
    HKEY handle = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
    RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(handle);
  }
  static void SetText(const std::u16string& key, LPCWSTR name, const std::u16string& text) {
    HKEY handle = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr);
    // The size in bytes counts the terminating null, two bytes per UTF-16 unit: for "Lintara" that
    // is (7 + 1) * 2 = 16.
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), (text.size() + 1) * 2);
    RegCloseKey(handle);
  }
  // Returns `missing` when the key or the value is absent, so a test can tell a stored 0 from
  // nothing stored. The value's type is not checked.
  static DWORD GetDword(const std::u16string& key, LPCWSTR name, DWORD missing = 0xDEAD) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return missing;
    DWORD value = missing, size = sizeof(value), type = 0;
    if (RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) value = missing;
    RegCloseKey(handle);
    return value;
  }
  // The item's key name keeps its quotes, the same name the tests pass to ReadTodayItemSettings.
  const std::u16string kItem = u"\\Software\\Microsoft\\Today\\Items\\\"QOR Weather\"";
  // The container the item names through "STEmbedded"; kOuter is the container that this one names
  // in turn.
  const std::u16string kShell = u"\\Software\\Microsoft\\Today\\Items\\Lintara";
  const std::u16string kOuter = u"\\Software\\Microsoft\\Today\\Items\\Outer";
};

// With Enabled set to 1 the container's key is not consulted: embedded and the indent stay 0 even
// though Lintara holds an indent of 2.
TEST_F(ItemSettings, AnEnabledItemIsPlainAndNeverReadsItsContainer) {
  SetDword(kItem, u"Enabled", 1);
  SetText(kItem, u"STEmbedded", u"Lintara");
  SetDword(kShell, u"STCRecommendedIndent", 2);
  TODAY_ITEM_INFO info{};
  EXPECT_EQ(ReadTodayItemSettings(u"\"QOR Weather\"", &info), 0);
  EXPECT_EQ(info.embedded, 0u);
  EXPECT_EQ(info.recommendedIndent, 0u);
}

// Enabled is absent here, and reading writes it back as 0. "Nowhere" has no key, so the item stays
// plain. An empty name yields E_FAIL.
TEST_F(ItemSettings, AMissingEnabledIsWrittenBackAndAMissingContainerLeavesThePlainItem) {
  SetText(kItem, u"STEmbedded", u"Nowhere");
  TODAY_ITEM_INFO info{};
  EXPECT_EQ(ReadTodayItemSettings(u"\"QOR Weather\"", &info), 0);
  EXPECT_EQ(info.embedded, 0u);
  EXPECT_EQ(GetDword(kItem, u"Enabled"), 0u);
  EXPECT_EQ(ReadTodayItemSettings(u"", &info), static_cast<HRESULT>(0x80004005));
}

// Tab bits from the chain of containers are OR'd together: possible 1 | 4 = 5, current 2 | 8 = 10.
// The container name recorded is the nearest one, Lintara.
TEST_F(ItemSettings, NestedContainersOrTheirTabBits) {
  SetText(kItem, u"STEmbedded", u"Lintara");
  SetDword(kShell, u"STCPossibleTabs", 1);
  SetDword(kShell, u"STCCurrentTabs", 2);
  SetDword(kShell, u"STCRecommendedIndent", 2);
  SetDword(kShell, u"STCVersion", 3);
  SetText(kShell, u"STEmbedded", u"Outer");
  SetDword(kOuter, u"STCPossibleTabs", 4);
  SetDword(kOuter, u"STCCurrentTabs", 8);
  TODAY_ITEM_INFO info{};
  EXPECT_EQ(ReadTodayItemSettings(u"\"QOR Weather\"", &info), 0);
  EXPECT_EQ(info.embedded, 1u);
  EXPECT_EQ(std::u16string(info.containerName), u"Lintara");
  EXPECT_EQ(info.possibleTabs, 5u);
  EXPECT_EQ(info.currentTabs, 10u);
  EXPECT_EQ(info.recommendedIndent, 2u);
  EXPECT_EQ(info.version, 3u);
}

// Lintara names itself as its container. The walk stops instead of looping, and only its own
// possible tabs, 1, are read.
TEST_F(ItemSettings, AContainerThatNamesItselfEnds) {
  SetText(kItem, u"STEmbedded", u"Lintara");
  SetText(kShell, u"STEmbedded", u"Lintara");
  SetDword(kShell, u"STCPossibleTabs", 1);
  TODAY_ITEM_INFO info{};
  EXPECT_EQ(ReadTodayItemSettings(u"\"QOR Weather\"", &info), 0);
  EXPECT_EQ(info.possibleTabs, 1u);
}

// Units is stored as 0x301 while the config holds 0x110. After SaveViewSettings the registry still
// reads 0x301, yet the two view values are written.
TEST_F(ItemSettings, TheViewsSaveLeavesUnitsAndAddCityCountersAlone) {
  CClientConfig& config = GetClientConfig();
  config.Load();
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  const DWORD units = 0x301;
  RegSetValueExW(key, u"Units", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&units), sizeof(units));
  RegCloseKey(key);
  config.m_dwUnits = 0x110;
  config.m_dwViewsOptions = 0x213;
  config.m_dwNumOnScreen = 5;
  config.SaveViewSettings();
  RegOpenKeyExW(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, 0, KEY_READ, &key);
  DWORD value = 0, size = sizeof(value), type = 0;
  RegQueryValueExW(key, u"Units", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  EXPECT_EQ(value, 0x301u);
  size = sizeof(value);
  RegQueryValueExW(key, u"Views options", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  EXPECT_EQ(value, 0x213u);
  size = sizeof(value);
  RegQueryValueExW(key, u"Num on screen", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  EXPECT_EQ(value, 5u);
  RegCloseKey(key);
}

}  // namespace
