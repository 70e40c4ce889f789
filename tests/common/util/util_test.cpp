/*
 * Tests the character-class matcher, cursor skipping with an ANSI copy of the skipped run, counted
 * wide-to-ANSI conversion, and SYSTEMTIME differences and date comparison. Table rows drive
 * MatchCharClass. The SkipCharSet tests chain calls that share one cursor and count. The time
 * tests build moments with SystemTimeAt. No state is shared between tests.
 */
#include "util/ansi_text.h"
#include "util/char_class.h"
#include "util/date_compare.h"

#include "system_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qor::test::SystemTimeAt;

// A leading caret negates, x-y is inclusive, a backslash or a leading dash is literal, and an
// empty pattern matches nothing while "^" matches everything. Ranges compare code units, so U+00E9
// is outside a-z but inside U+00E0-U+00FF, and a null pattern gives FALSE.
TEST(MatchCharClass, Table) {
  const struct {
    WCHAR c;
    const WCHAR* pattern;
    BOOL expected;
  } cases[] = {
      {u'5', u"0-9", TRUE},
      {u'x', u"^0-9", TRUE},
      {u'5', u"^0-9", FALSE},
      {u'-', u"\\-", TRUE},
      {u'-', u"a\\-z", TRUE},
      {u'b', u"a\\-z", FALSE},
      {u'a', u"a-", FALSE},  // an open range ends the pattern, its first character included
      {u'b', u"a-", FALSE},
      {u'c', u"ab-", FALSE},
      {u'a', u"ab-", TRUE},
      {u'x', u"", FALSE},
      {u'x', u"^", TRUE},
      {u'\n', u"^\r\n", FALSE},
      {u'q', u"^\r\n", TRUE},
      {u'^', u"a^^", TRUE},  // a caret after the start takes the next character literally
      {u'\\', u"\\\\", TRUE},
      {u'-', u"-a", TRUE},
      {u'_', u"a-zA-Z0-9_", TRUE},
      {u'\u00E9', u"a-z", FALSE},
      {u'\u00E9', u"^a-z", TRUE},
      {u'\u00E9', u"\u00E0-\u00FF", TRUE},
      {u'x', nullptr, FALSE},
  };
  // On failure the character is printed as a number and the pattern's code units are narrowed to
  // char, or "null" is printed.
  for (const auto& c : cases)
    EXPECT_EQ(MatchCharClass(c.c, c.pattern), c.expected)
        << "char " << static_cast<int>(c.c) << " pattern "
        << (c.pattern ? std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)) : "null");
}

// The return value is the number of characters skipped. "ABC1" stops at '1' after 3, leaving the
// cursor at text + 3.
TEST(SkipCharSet, StopsAtTheClassEdgeTheEndOrTheCount) {
  const WCHAR* text = u"ABC1";
  const WCHAR* cursor = text;
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"A-Z", nullptr, 0), 3);
  EXPECT_EQ(cursor, text + 3);

  cursor = text;
  int count = 2;
  // A count caps the run at 2 and is used up to 0, so the next call on the same cursor returns 0.
  EXPECT_EQ(SkipCharSet(&cursor, &count, u"A-Z", nullptr, 0), 2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cursor, text + 2);
  EXPECT_EQ(SkipCharSet(&cursor, &count, u"A-Z", nullptr, 0), 0) << "the count is used up";

  // A run that reaches the terminator leaves the cursor on the NUL.
  cursor = u"ZZZ";
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"Z", nullptr, 0), 3);
  EXPECT_EQ(*cursor, 0);
}

// The run up to the space is c, a, f, U+00E9 and U+20AC, 5 characters, stored as the code-page
// bytes 0xE9 and 0x80 plus a terminator.
TEST(SkipCharSet, CopiesTheRunAsAnsiTextCutToTheBuffer) {
  const WCHAR* cursor = u"caf\u00E9\u20AC and more";
  char buffer[16];
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"^ ", buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "caf\xE9\x80");
  cursor = u"abcdefghij";
  char small[4];
  // Only 3 characters and the terminator fit in 4 bytes, but all 10 skipped characters are
  // counted.
  EXPECT_EQ(SkipCharSet(&cursor, nullptr, u"a-z", small, sizeof small), 10) << "the whole run counts";
  EXPECT_STREQ(small, "abc");
}

TEST(WideToAnsi, ConvertsExactlyCountCharactersWithoutATerminator) {
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  // Exactly 3 bytes are written and buffer[3] keeps '#', so the caller must terminate the result.
  // The destination pointer is returned.
  EXPECT_EQ(WideToAnsi(buffer, u"ab\u00FCxyz", 3), buffer);
  EXPECT_EQ(std::string(buffer, 4), "ab\xFC#");
  WideToAnsi(buffer, u"\u4E2D", 1);
  EXPECT_EQ(buffer[0], '?') << "characters outside the code page become the default character";
}

// The result is first minus second in signed milliseconds. A year spans 365 days, and 2008-02-28
// to 2008-03-01 spans 2 days.
TEST(SystemTimeDiffMs, SignedMillisecondsAcrossDaysAndYears) {
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2009, 3, 8, 2, 0, 0, 500), SystemTimeAt(2009, 3, 8, 2)), 500);
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2009, 3, 8), SystemTimeAt(2009, 3, 9)), -86400000);
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2010, 1, 1), SystemTimeAt(2009, 1, 1)), 365LL * 86400000);
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2008, 3, 1), SystemTimeAt(2008, 2, 28)), 2LL * 86400000) << "leap year";
}

// The time of day and wDayOfWeek are ignored, the year is compared before month and day, and
// results are -1, 0 or 1.
TEST(CompareDates, ComparesYearMonthDayOnly) {
  EXPECT_EQ(CompareDates(SystemTimeAt(2009, 5, 1, 23, 59), SystemTimeAt(2009, 5, 1, 0, 0)), 0);
  EXPECT_EQ(CompareDates(SystemTimeAt(2009, 5, 1), SystemTimeAt(2009, 5, 2)), -1);
  EXPECT_EQ(CompareDates(SystemTimeAt(2009, 6, 1), SystemTimeAt(2009, 5, 30)), 1);
  EXPECT_EQ(CompareDates(SystemTimeAt(2008, 12, 31), SystemTimeAt(2009, 1, 1)), -1);
  SYSTEMTIME a = SystemTimeAt(2009, 5, 1), b = SystemTimeAt(2009, 5, 1);
  a.wDayOfWeek = 3;
  EXPECT_EQ(CompareDates(a, b), 0);
}

}  // namespace
