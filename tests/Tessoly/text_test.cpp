// Texts of the item: a line cut with "..." to fit its rectangle, and the locale's weekdays.
#include "temp_device.h"
#include "today_text.h"

#include <gtest/gtest.h>

#include <win/locale.h>

namespace {

// The fixture draws into a memory DC with a 200x40 bitmap in it. Width and DrawTextEllipsis both
// use that DC's default font, so the widths they give can be compared exactly.
class Texts : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(nullptr, 200, 40);
    // The DC's own bitmap is kept so that TearDown can select it back before deleting the test's
    // bitmap.
    old_ = SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    // Ours is selected out first, so the bitmap is no longer in the DC when it is deleted on the
    // next step.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // The text's width in pixels, in the fixture DC's current font, which is what DrawTextEllipsis
  // returns for what it drew.
  int Width(LPCWSTR text) {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text, static_cast<int>(wcslen(text)), &size);
    return size.cx;
  }
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(Texts, AnExactFitIsDrawnWholeAndOneMoreIsCut) {
  const int whole = Width(u"Berlin Mitte");
  // A rectangle exactly as wide as the text draws it whole and returns that full width.
  EXPECT_EQ(DrawTextEllipsis(dc_, u"Berlin Mitte", RECT{0, 0, whole, 20}, 0), whole);
  // One pixel short: cut, the blank before the cut dropped, "..." after it.
  const int cut = DrawTextEllipsis(dc_, u"Berlin Mitte", RECT{0, 0, whole - 1, 20}, 0, false);
  EXPECT_LE(cut, whole - 1);
  // A rectangle as wide as "Berlin ..." holds the first word and the dots, but the blank before
  // the cut is dropped, so the drawn width equals that of "Berlin...".
  EXPECT_EQ(DrawTextEllipsis(dc_, u"Berlin Mitte", RECT{0, 0, Width(u"Berlin ...") , 20}, 0, false), Width(u"Berlin..."));
  EXPECT_EQ(DrawTextEllipsis(dc_, u"Berlin", RECT{0, 0, 2, 20}, 0, false), Width(u"...")) << "nothing fits: dots alone";
  EXPECT_EQ(DrawTextEllipsis(dc_, u"", RECT{0, 0, 50, 20}, 0), 0);
}

// The expected values fit a wrap into 0-6 modulo 7: 8 gives 1, both -1 and -8 give 6, and text
// that is not a number gives 0.
TEST_F(Texts, TheFirstDayOfTheWeekIsBroughtIntoRange) {
  EXPECT_EQ(NormaliseFirstDay(u"0"), 0);
  EXPECT_EQ(NormaliseFirstDay(u"6"), 6);
  EXPECT_EQ(NormaliseFirstDay(u"8"), 1);
  EXPECT_EQ(NormaliseFirstDay(u"-1"), 6);
  EXPECT_EQ(NormaliseFirstDay(u"-8"), 6);
  EXPECT_EQ(NormaliseFirstDay(u"x"), 0);
}

// Every case removes the year together with the separator that joined it: a year at the end takes
// the separator before it ("dd.MM.yyyy" gives "dd.MM", "d. M. yyyy" gives "d. M"), and a year at
// the start takes the separator after it. A picture with no year, only a year, two years or quoted
// text gives an empty picture.
TEST(DatePictures, TheYearGoesWithTheSeparatorThatJoinedIt) {
  const struct {
    const char16_t* picture;
    const char16_t* withoutYear;
  } cases[] = {
      {u"M/d/yyyy", u"M/d"},    {u"dd.MM.yyyy", u"dd.MM"}, {u"yyyy-MM-dd", u"MM-dd"}, {u"yyyy/M/d", u"M/d"},
      {u"d/M/yy", u"d/M"},      {u"dd-MMM-yy", u"dd-MMM"}, {u"d. M. yyyy", u"d. M"},   {u"M/yyyy/d", u"M/d"},
      {u"M/d", u""},            {u"yyyy", u""},            {u"yy/M/d/yy", u""},       {u"d 'de' MMMM 'de' yyyy", u""},
  };
  for (const auto& c : cases) {
    const std::u16string picture = c.picture;
    // The message narrows the picture one char16_t at a time, which is enough for these ASCII
    // pictures.
    EXPECT_EQ(PictureWithoutYear(picture), std::u16string(c.withoutYear)) << std::string(picture.begin(), picture.end());
  }
}

// DateText with false gives the device locale's whole short date, here month/day/year, and
// DateWithoutYear gives the same picture with the year and its slash taken out.
TEST_F(Texts, DatesWithoutTheirYearFollowTheLocalesShortDate) {
  SYSTEMTIME moment{};
  moment.wYear = 2026;
  moment.wMonth = 12;
  moment.wDay = 28;
  moment.wDayOfWeek = 1;
  EXPECT_EQ(DateText(moment, false), CString(u"12/28/2026"));
  EXPECT_EQ(DateWithoutYear(moment), CString(u"12/28"));
}

// DayShortName counts as wDayOfWeek does, with Sunday as 0, but the name arrays begin with Monday,
// so 0 and 7 both land on index 6 and 1 lands on index 0. Day parts end at 3: part 4 has an empty
// name.
TEST_F(Texts, SundayIsTheSeventhName) {
  const CDayNames& names = GetDayNames();
  EXPECT_EQ(DayShortName(0), CString(names.abbreviated[6]));
  EXPECT_EQ(DayShortName(1), CString(names.abbreviated[0]));
  EXPECT_EQ(DayShortName(7), CString(names.abbreviated[6]));
  EXPECT_EQ(DayPartName(3), CString(u"Evening"));
  EXPECT_EQ(DayPartName(4), CString(u""));
}

// The names are the locale's, read once: a new locale shows only once the item reads them again
// (as it does when the device announces a setting change).
TEST_F(Texts, DayNamesChangeWithTheLocaleOnlyWhenReadAgain) {
  // Read first, so this test begins from the current locale's names whatever an earlier test left
  // in the process.
  RefreshDayNames();
  EXPECT_EQ(DayShortName(1), CString(u"Mon"));
  EXPECT_EQ(CString(GetDayNames().full[6]), CString(u"Sunday"));
  ASSERT_TRUE(qor::locale::SetDeviceLocale(0x0407));  // German
  EXPECT_EQ(DayShortName(1), CString(u"Mon")) << "not read at every use";
  RefreshDayNames();
  EXPECT_EQ(CString(GetDayNames().full[0]), CString(u"Montag"));
  EXPECT_EQ(CString(GetDayNames().full[6]), CString(u"Sonntag"));
  // firstDayOfWeek counts in the names' own order, so 0 is their first entry, Monday.
  EXPECT_EQ(GetDayNames().firstDayOfWeek, 0) << "Monday";
  WCHAR monday[32] = {};
  // The expected name comes from the locale API itself rather than from a fixed German text.
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1, monday, 32);
  EXPECT_EQ(DayShortName(1), CString(monday));
  EXPECT_NE(DayShortName(1), CString(u"Mon"));
  // Back to the device's default for the tests after this one (the names are the process's).
  ASSERT_TRUE(qor::locale::SetDeviceLocale(0x0409));
  // The names are read again after the locale is restored, so later tests see the default names
  // and not the German ones.
  RefreshDayNames();
  EXPECT_EQ(DayShortName(0), CString(u"Sun"));
}

}  // namespace
