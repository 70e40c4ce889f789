// The words beside the weather values: compass points, units, how old a forecast is and what
// its status means; locale items and dates in the device's locale.
#include "forecast/weather_texts.h"

#include "temp_device.h"

#include <win/locale.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text(const CString& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

// Sixteen points split the circle into 22.5-degree sectors centred on each point, so 11 still
// reads N and 12 already reads NNE. For 200, 200 / 22.5 ≈ 8.9 rounds to 9, which is SSW. Both 349
// and 360 wrap back to N.
TEST(WeatherTextsTest, CompassPointsRoundToTheNearestOfSixteen) {
  const struct {
    DWORD degrees;
    const char16_t* point;
  } cases[] = {{0, u"N"},    {11, u"N"},    {12, u"NNE"}, {45, u"NE"}, {191, u"S"},
               {200, u"SSW"}, {270, u"W"}, {349, u"N"},   {360, u"N"}, {315, u"NW"}};
  for (const auto& c : cases) EXPECT_EQ(Text(FormatCompassPoint(c.degrees)), c.point) << c.degrees;
}

// One settings value gives both words, each read from its own digit. The pressure word follows the
// middle hex digit (1 mmHg, 0 hPa, 2 in.) and the wind word the high one (1 m/s, 3 mph, 0 knots, 2
// km/h). A digit with no word, such as pressure 3 or wind 4, gives an empty string.
TEST(WeatherTextsTest, UnitWordsComeFromTheirBits) {
  EXPECT_EQ(Text(FormatPressureUnit(0x110)), u" mmHg");
  EXPECT_EQ(Text(FormatWindUnit(0x110)), u" m/s");
  EXPECT_EQ(Text(FormatPressureUnit(0x301)), u" hPa");
  EXPECT_EQ(Text(FormatWindUnit(0x301)), u" mph");
  EXPECT_EQ(Text(FormatPressureUnit(0x020)), u" in.");
  EXPECT_EQ(Text(FormatWindUnit(0x000)), u" knots");
  EXPECT_EQ(Text(FormatWindUnit(0x200)), u" km/h");
  EXPECT_EQ(Text(FormatPressureUnit(0x030)), u"");
  EXPECT_EQ(Text(FormatWindUnit(0x400)), u"");
}

TEST(WeatherTextsTest, AgeInTheLargestWholeUnit) {
  // One minute in 100-nanosecond ticks: 60 s × 10,000,000.
  const ULONGLONG minute = 600000000ULL;
  const ULONGLONG now = 0x01DC000000000000ULL;
  const struct {
    ULONGLONG age;
    const char16_t* text;
  } cases[] = {{0, u"1 minute ago"},          {90 * 1000 * 10000ULL, u"1 minute ago"},
               {2 * minute, u"2 minutes ago"}, {59 * minute, u"59 minutes ago"},
               {61 * minute, u"1 hour ago"},   {150 * minute, u"2 hours ago"},
               {1440 * minute, u"1 day ago"},  {3 * 1440 * minute, u"3 days ago"}};
  for (const auto& c : cases) EXPECT_EQ(Text(FormatUpdatedAgo(now - c.age, now)), c.text) << c.age / minute;
  EXPECT_EQ(Text(FormatUpdatedAgo(0xFFFFFFFFULL, now)), u"") << "no time: the high word is 0";
}

// Numbers 0 to 14 have messages. Anything past 14 or below 0 gives an empty string.
TEST(WeatherTextsTest, StatusMessagesByNumber) {
  EXPECT_EQ(Text(ForecastStatusText(0)), u"Weather data is not ready");
  EXPECT_EQ(Text(ForecastStatusText(7)), u"No Internet connection");
  EXPECT_EQ(Text(ForecastStatusText(14)), u"Invalid URL format");
  EXPECT_EQ(Text(ForecastStatusText(15)), u"");
  EXPECT_EQ(Text(ForecastStatusText(-1)), u"");
}

// The device fixture gives the test a device whose locale it can set for each case.
class LocaleTexts : public qor::test::DeviceTest {};

// The device's locale decides; an item the locale does not know is empty.
TEST_F(LocaleTexts, LocaleItemsAndDatesInTheDevicesLocale) {
  const SYSTEMTIME day{2026, 6, 1, 1, 15, 0, 0, 0};  // Monday 1 June 2026
  const struct {
    LCID locale;
    const char16_t *longPicture, *shortDate, *longDate;
  } cases[] = {
      {0x0409, u"dddd, MMMM d, yyyy", u"6/1/2026", u"Monday, June 1, 2026"},  // English (United States)
      {0x0407, u"dddd, d. MMMM yyyy", u"01.06.2026", u"Montag, 1. Juni 2026"},  // German
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The locale is set before any reading in the case, because the date picture and both
    // formatted dates come from whatever locale is current.
    ASSERT_TRUE(qor::locale::SetDeviceLocale(c.locale));
    EXPECT_EQ(Text(GetLocaleString(LOCALE_SLONGDATE)), c.longPicture);
    EXPECT_EQ(Text(FormatLocaleDate(day, false)), c.shortDate);
    EXPECT_EQ(Text(FormatLocaleDate(day, true)), c.longDate);
  }
  // An item number the locale does not know gives an empty string rather than failing.
  EXPECT_EQ(Text(GetLocaleString(0x7777)), u"");
}

}  // namespace
