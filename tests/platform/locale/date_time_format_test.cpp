// Dates and times in the device's pictures for English, German and Russian.
#include "locale_test_support.h"

#include "temp_device.h"

#include <gtest/gtest.h>

using namespace qor::test;

namespace {

// The fixture gives each test a device with the English, German and Russian locales.
class DateTimeFormat : public DeviceTest {};

// Friday 5 March 2027, 14:07:09 (the day of week given wrong on purpose: it is worked out).
SYSTEMTIME Moment() { return SYSTEMTIME{2027, 3, 0, 5, 14, 7, 9, 0}; }

// Formats the fixed moment and gives it back as UTF-8. A zero return becomes "<error>", so a
// failure shows up as a mismatched string.
std::string Date(LCID lcid, DWORD flags, const char16_t* picture) {
  SYSTEMTIME t = Moment();
  WCHAR buffer[128] = {};
  // The buffer size is passed as 128 characters, not bytes.
  return GetDateFormatW(lcid, flags, &t, picture, buffer, 128) > 0 ? Utf8(buffer) : "<error>";
}

// The time counterpart of Date, with the same error marker.
std::string Time(LCID lcid, DWORD flags, const char16_t* picture) {
  SYSTEMTIME t = Moment();
  WCHAR buffer[128] = {};
  return GetTimeFormatW(lcid, flags, &t, picture, buffer, 128) > 0 ? Utf8(buffer) : "<error>";
}

// Each row is either a locale's own short or long picture (flags, no picture) or an explicit
// picture with flags 0. Quoted text passes through literally, and '' gives one apostrophe.
TEST_F(DateTimeFormat, DatesInEachLocale) {
  struct Case {
    LCID lcid;
    DWORD flags;
    const char16_t* picture;
    const char* expected;
  } cases[] = {
      {kEnglishUs, DATE_SHORTDATE, nullptr, "3/5/2027"},
      {kEnglishUs, DATE_LONGDATE, nullptr, "Friday, March 5, 2027"},
      {kEnglishUs, 0, u"ddd dd MMM yy", "Fri 05 Mar 27"},
      {kEnglishUs, 0, u"d'th of' MMMM, yyyy g", "5th of March, 2027 AD"},
      {kEnglishUs, 0, u"''M''", "'3'"},
      {kGerman, DATE_SHORTDATE, nullptr, "05.03.2027"},
      {kGerman, DATE_LONGDATE, nullptr, "Freitag, 5. März 2027"},
      {kGerman, 0, u"ddd", "Fr"},
      {kRussian, DATE_SHORTDATE, nullptr, "05.03.2027"},
      {kRussian, 0, u"d MMMM", "5 марта"},   // next to a day: the form of a date
      {kRussian, 0, u"MMMM yyyy", "март 2027"},  // alone: the name itself
      {kRussian, 0, u"dddd", "пятница"},
  };
  // The picture is printed on failure, with an empty string for the rows that have none.
  for (const Case& c : cases) EXPECT_EQ(Date(c.lcid, c.flags, c.picture), c.expected) << Utf8(c.picture ? c.picture : u"");
}

// The flags cut the locale's own time picture: TIME_NOSECONDS drops ":09", TIME_NOTIMEMARKER drops
// "PM", and TIME_FORCE24HOURFORMAT shows 14 instead of 2.
TEST_F(DateTimeFormat, TimesInEachLocaleAndTheirFlags) {
  EXPECT_EQ(Time(kEnglishUs, 0, nullptr), "2:07:09 PM");
  EXPECT_EQ(Time(kEnglishUs, TIME_NOSECONDS, nullptr), "2:07 PM");
  EXPECT_EQ(Time(kEnglishUs, TIME_NOSECONDS | TIME_NOTIMEMARKER, nullptr), "2:07");
  EXPECT_EQ(Time(kEnglishUs, TIME_NOMINUTESORSECONDS, nullptr), "2 PM");
  EXPECT_EQ(Time(kEnglishUs, TIME_FORCE24HOURFORMAT | TIME_NOSECONDS, nullptr), "14:07");
  // A single t gives only the first letter of the marker, and hh pads 2 to "02".
  EXPECT_EQ(Time(kEnglishUs, 0, u"hh'h'mm t"), "02h07 P");
  EXPECT_EQ(Time(kGerman, 0, nullptr), "14:07:09");
  EXPECT_EQ(Time(kGerman, TIME_NOSECONDS, nullptr), "14:07");
  EXPECT_EQ(Time(kRussian, TIME_NOSECONDS, nullptr), "14:07");
  // Hour 0 shows as 12 on a 12-hour clock, with AM.
  SYSTEMTIME midnight{2027, 1, 0, 1, 0, 5, 0, 0};
  WCHAR buffer[32];
  ASSERT_GT(GetTimeFormatW(kEnglishUs, TIME_NOSECONDS, &midnight, nullptr, buffer, 32), 0);
  EXPECT_EQ(Utf8(buffer), "12:05 AM");
}

TEST_F(DateTimeFormat, BadDatesAndShortBuffersAreErrors) {
  // 30 February does not exist; the day of week stays 0 as elsewhere.
  SYSTEMTIME february30{2027, 2, 0, 30, 0, 0, 0, 0};
  WCHAR buffer[64];
  EXPECT_EQ(GetDateFormatW(kEnglishUs, 0, &february30, u"d", buffer, 64), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SYSTEMTIME leap{2028, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_GT(GetDateFormatW(kEnglishUs, 0, &leap, u"d", buffer, 64), 0);
  SYSTEMTIME t = Moment();
  // With no buffer and size 0, the call returns the length needed, terminator included: "Friday,
  // March 5, 2027" is 21 characters, plus 1 gives 22.
  EXPECT_EQ(GetDateFormatW(kEnglishUs, DATE_LONGDATE, &t, nullptr, nullptr, 0), 22);
  // Five characters cannot hold 22, so the call writes nothing useful and returns 0.
  EXPECT_EQ(GetDateFormatW(kEnglishUs, DATE_LONGDATE, &t, nullptr, buffer, 5), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Hour 24 is outside 0–23, so formatting the time fails.
  SYSTEMTIME late{2027, 1, 0, 1, 24, 0, 0, 0};
  EXPECT_EQ(GetTimeFormatW(kEnglishUs, 0, &late, nullptr, buffer, 64), 0);
}

}  // namespace
