// Locale items of the three device locales the programs are tried in, and the device's own
// locale setting.
#include "locale_test_support.h"

#include "temp_device.h"

#include <gtest/gtest.h>

using namespace qor::test;

namespace {

// The fixture gives each test a device with the three locales.
class LocaleInfo : public DeviceTest {};

// One locale query: the locale, the item number and the UTF-8 text expected back.
struct Item {
  LCID lcid;
  LCTYPE type;
  const char* expected;
};

// The items are raw numbers and are checked only by the text they give in each locale. The
// first-day item reads "6" for English and "0" for German and Russian.
TEST_F(LocaleInfo, NamesAndFirstDayOfEachLocale) {
  const Item items[] = {
      {kEnglishUs, 0x2A, "Monday"},  // LOCALE_SDAYNAME1 is Monday
      {kEnglishUs, 0x30, "Sunday"},
      {kEnglishUs, 0x31, "Mon"},
      {kEnglishUs, 0x37, "Sun"},
      {kEnglishUs, 0x38, "January"},
      {kEnglishUs, 0x4F, "Dec"},
      {kEnglishUs, 0x100C, "6"},  // the week starts on Sunday
      {kEnglishUs, 0x0E, "."},
      {kEnglishUs, 0x01, "0409"},
      {kGerman, 0x2A, "Montag"},
      {kGerman, 0x30, "Sonntag"},
      {kGerman, 0x100C, "0"},  // on Monday
      {kGerman, 0x0E, ","},
      {kGerman, 0x3A, "März"},
      {kRussian, 0x2A, "понедельник"},
      {kRussian, 0x38, "январь"},  // the name on its own, not "января"
      {kRussian, 0x100C, "0"},
      {kRussian, 0x0E, ","},
  };
  // The locale and the item are printed in hex on failure, matching how they are written in the
  // table.
  for (const Item& item : items)
    EXPECT_EQ(LocaleText(item.lcid, item.type), item.expected) << std::hex << item.lcid << " " << item.type;
}

// The date pictures asked for here are the same ones the formatting tests expand into "3/5/2027"
// and "05.03.2027".
TEST_F(LocaleInfo, PicturesOfEachLocale) {
  EXPECT_EQ(LocaleText(kEnglishUs, 0x1F), "M/d/yyyy");
  EXPECT_EQ(LocaleText(kEnglishUs, 0x20), "dddd, MMMM d, yyyy");
  EXPECT_EQ(LocaleText(kEnglishUs, 0x1003), "h:mm:ss tt");
  EXPECT_EQ(LocaleText(kEnglishUs, 0x1D), "/");
  EXPECT_EQ(LocaleText(kEnglishUs, 0x1E), ":");
  EXPECT_EQ(LocaleText(kGerman, 0x1F), "dd.MM.yyyy");
  EXPECT_EQ(LocaleText(kGerman, 0x20), "dddd, d. MMMM yyyy");
  EXPECT_EQ(LocaleText(kGerman, 0x1003), "HH:mm:ss");
  EXPECT_EQ(LocaleText(kRussian, 0x1F), "dd.MM.yyyy");
}

// Only the English default is guaranteed at the start; each later step depends on the setting made
// before it.
TEST_F(LocaleInfo, TheDeviceLocaleIsASettingThatDefaultsToEnglishUs) {
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, 0x2A), "Monday");
  EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, 0x0D), "1");  // measurement: the device setting
  ASSERT_TRUE(qor::locale::SetDeviceLocale(0x0804));  // Chinese (PRC)
  EXPECT_EQ(GetUserDefaultLCID(), 0x0804u);
  // PRIMARYLANGID keeps the low ten bits, so 0x0804 gives 4; the UI language follows the device
  // locale.
  EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), 4);
  ASSERT_TRUE(qor::locale::SetDeviceLocale(kGerman));
  EXPECT_EQ(LocaleText(LOCALE_SYSTEM_DEFAULT, 0x2A), "Montag");
  // LCID 0 is answered like the system default, which is now German.
  EXPECT_EQ(LocaleText(0, 0x2A), "Montag");
  // An LCID the device does not know is refused.
  EXPECT_FALSE(qor::locale::SetDeviceLocale(0x7FFF));
}

TEST_F(LocaleInfo, SizesAndUnknownItems) {
  EXPECT_EQ(GetLocaleInfoW(kEnglishUs, 0x2A, nullptr, 0), 7);  // "Monday" and the terminator
  WCHAR small[3];
  // Three characters cannot hold seven, so the call returns 0 instead of a cut-short name.
  EXPECT_EQ(GetLocaleInfoW(kEnglishUs, 0x2A, small, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  WCHAR buffer[16];
  // An item number the locale does not know fails with ERROR_INVALID_FLAGS, not with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(GetLocaleInfoW(kEnglishUs, 0x7777, buffer, 16), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

}  // namespace
