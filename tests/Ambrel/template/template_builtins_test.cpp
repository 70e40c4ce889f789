/*
 * Tests for the template date, text, unit and METAR condition helpers. Each date helper takes a
 * SYSTEMTIME built by Day, and the tests check day counts across month, year and leap-year
 * boundaries. The text and unit helpers are checked on known words and on words they must reject.
 * Condition codes come from decoding a METAR report first and then passing the record to
 * MetarConditionCode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "template/MetarReport.h"
#include "template/TemplateBuiltins.h"

namespace {

// Only the date fields and the weekday are set, and the rest is zeroed. The weekday is taken as
// given, not computed, so a test can pass one no day has, such as 9.
SYSTEMTIME Day(int year, int month, int day, int weekday) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wDayOfWeek = static_cast<WORD>(weekday);
  return t;
}

// A full weekday name matches in any case. A day number may have a leading zero or leading blanks,
// and any text after it is ignored. Abbreviations and empty text fail.
TEST(TemplateDatesTest, IsTodayByNumberOrWeekdayName) {
  const SYSTEMTIME monday7 = Day(2026, 12, 7, 1);
  EXPECT_TRUE(TemplateIsToday("Monday", monday7));
  EXPECT_TRUE(TemplateIsToday("MONDAY", monday7));
  EXPECT_TRUE(TemplateIsToday("07", monday7));
  EXPECT_TRUE(TemplateIsToday("  7th", monday7));  // leading blanks, trailing text ignored
  EXPECT_FALSE(TemplateIsToday("8", monday7));
  EXPECT_FALSE(TemplateIsToday("Mon", monday7));
  EXPECT_FALSE(TemplateIsToday("", monday7));
  // A leading number decides on its own: 7 is not 8, so the weekday name after it is never
  // consulted.
  EXPECT_FALSE(TemplateIsToday("7monday", Day(2026, 12, 8, 2)));  // a number decides alone
  EXPECT_FALSE(TemplateIsToday("sunday", Day(2026, 12, 6, 9)));   // no such weekday
}

TEST(TemplateDatesTest, DayOfYearAndDayOfMonthWithOffsets) {
  // Leap year: 31 + 29 + 1 = 61. The non-leap cases give 31 + 28 + 1 = 60, which includes a
  // century year not divisible by 400. A year divisible by 400 ends on day 366.
  EXPECT_EQ(TemplateGetDay(0, Day(2024, 3, 1, 5)), 61u);  // leap year
  EXPECT_EQ(TemplateGetDay(0, Day(2023, 3, 1, 3)), 60u);
  EXPECT_EQ(TemplateGetDay(0, Day(1900, 3, 1, 4)), 60u);  // divisible by 100: no leap day
  EXPECT_EQ(TemplateGetDay(0, Day(2000, 12, 31, 0)), 366u);
  // An offset of one day from the last day of the year wraps around to day 1.
  EXPECT_EQ(TemplateGetDay(1, Day(2026, 12, 31, 4)), 1u);
  EXPECT_EQ(TemplateGetDayOfMonth(0, Day(2026, 12, 12, 6)), 12u);
  // An offset of 3 from the 27th of a leap February runs 28, 29, then 1.
  EXPECT_EQ(TemplateGetDayOfMonth(3, Day(2024, 2, 27, 2)), 1u);  // 28, 29, then 1 March
  // Adding a day carries through month and year, and the weekday advances from 4 to 5.
  SYSTEMTIME moved = TemplateAddDays(Day(2026, 12, 31, 4), 1);
  EXPECT_EQ(moved.wYear, 2027);
  EXPECT_EQ(moved.wMonth, 1);
  EXPECT_EQ(moved.wDay, 1);
  EXPECT_EQ(moved.wDayOfWeek, 5);
}

TEST(TemplateTextTest, FileNamesAndCase) {
  // The name after the last '/' or '\\' is kept and only its last extension is dropped. A name
  // with no extension, nothing after a trailing separator, or a leading dot all give an empty
  // result.
  EXPECT_EQ(TemplateGetFileName("http://host/dir/page.html"), "page");
  EXPECT_EQ(TemplateGetFileName("C:\\dir\\file.name.txt"), "file.name");
  EXPECT_EQ(TemplateGetFileName("/dir.d/README"), "");
  EXPECT_EQ(TemplateGetFileName("a/b\\c.d"), "c");
  EXPECT_EQ(TemplateGetFileName("x.y/"), "");
  EXPECT_EQ(TemplateGetFileName(".hidden"), "");
  // Only ASCII letters change case. Byte 0xC9 passes through unchanged.
  EXPECT_EQ(TemplateLowerCase("NNE Wind \xC9"), "nne wind \xC9");
  EXPECT_EQ(TemplateUpperCase("wsw 12 km/h"), "WSW 12 KM/H");
}

TEST(TemplateUnitsTest, CompassPointsAndUnitWords) {
  // Sixteen compass points, 22.5 degrees apart, truncated to whole degrees: WSW is 11 × 22.5 =
  // 247.5, giving 247. Any other word, including by-point names and full words, gives -1.
  EXPECT_EQ(CompassToDegrees("N"), 0);
  EXPECT_EQ(CompassToDegrees("nne"), 22);
  EXPECT_EQ(CompassToDegrees("wsw"), 247);
  EXPECT_EQ(CompassToDegrees("NNW"), 337);
  EXPECT_EQ(CompassToDegrees("NbE"), -1);
  EXPECT_EQ(CompassToDegrees("north"), -1);
  EXPECT_EQ(CompassToDegrees(""), -1);

  // Each unit class has its own word table, matched regardless of case. A word missing from the
  // class, including one from another class, gives 0, and "mb" gives 0 as well.
  EXPECT_EQ(UnitBits(kTemplateTemperatureUnits, "F"), 1u);
  EXPECT_EQ(UnitBits(kTemplateTemperatureUnits, "k"), 2u);
  EXPECT_EQ(UnitBits(kTemplatePressureUnits, "mm"), 0x10u);
  EXPECT_EQ(UnitBits(kTemplatePressureUnits, "IN"), 0x20u);
  EXPECT_EQ(UnitBits(kTemplatePressureUnits, "mb"), 0u);
  EXPECT_EQ(UnitBits(kTemplateWindSpeedUnits, "MPS"), 0x100u);
  EXPECT_EQ(UnitBits(kTemplateWindSpeedUnits, "mph"), 0x300u);
  EXPECT_EQ(UnitBits(kTemplateWindSpeedUnits, "c"), 0u);  // a word of another class
  EXPECT_EQ(UnitBits(kTemplateWindDirection, "kt"), 0u);
}

struct ConditionCase {
  const char* report;
  int code;
};

void PrintTo(const ConditionCase& c, std::ostream* out) { *out << "code " << c.code; }

class MetarConditionCodeTest : public ::testing::TestWithParam<ConditionCase> {};

// The report is decoded first, so the condition code depends on both the decoder and the rule
// order.
TEST_P(MetarConditionCodeTest, FirstRuleThatAppliesWins) {
  MetarReport report;
  DecodeMetarReport(GetParam().report, &report);
  EXPECT_EQ(MetarConditionCode(report), GetParam().code) << GetParam().report;
}

// Without any cloud cover the code is 2, even with rain. Thunderstorm rain gives 13 under OVC or
// when heavy under BKN, but 15 under FEW. Drizzle under OVC gives 7 at any intensity, while light
// drizzle under SCT gives 14.
INSTANTIATE_TEST_SUITE_P(
    Rules, MetarConditionCodeTest,
    ::testing::Values(ConditionCase{"KXYZ 121651Z SKC", 2}, ConditionCase{"KXYZ 121651Z RA", 2},  // no cover
                      ConditionCase{"KXYZ 121651Z FU BKN010 RA", 6}, ConditionCase{"KXYZ 121651Z FEW010", 3},
                      ConditionCase{"KXYZ 121651Z SCT010 BR", 3}, ConditionCase{"KXYZ 121651Z BKN010", 4},
                      ConditionCase{"KXYZ 121651Z OVC010", 5}, ConditionCase{"KXYZ 121651Z VV002 FG", 5},
                      ConditionCase{"KXYZ 121651Z FEW010 RA SN", 9}, ConditionCase{"KXYZ 121651Z OVC010 DZ PL", 9},
                      ConditionCase{"KXYZ 121651Z OVC010 GR", 12}, ConditionCase{"KXYZ 121651Z FEW010 IC", 12},
                      ConditionCase{"KXYZ 121651Z SCT010 SN", 16}, ConditionCase{"KXYZ 121651Z BKN010 +SN", 11},
                      ConditionCase{"KXYZ 121651Z BKN010 -SG", 10}, ConditionCase{"KXYZ 121651Z BKN010 SHSN", 10},
                      ConditionCase{"KXYZ 121651Z FEW010 TSRA", 15}, ConditionCase{"KXYZ 121651Z OVC010 TSRA", 13},
                      ConditionCase{"KXYZ 121651Z SCT010 -DZ", 14}, ConditionCase{"KXYZ 121651Z BKN010 +RA", 8},
                      ConditionCase{"KXYZ 121651Z BKN010 +TSRA", 13}, ConditionCase{"KXYZ 121651Z OVC010 DZ", 7},
                      ConditionCase{"KXYZ 121651Z OVC010 +DZ", 7}));

}  // namespace
