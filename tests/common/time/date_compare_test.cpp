// Differences and comparisons of SYSTEMTIME moments.
#include "time/date_compare.h"

#include "system_time.h"

#include <gtest/gtest.h>

namespace {

using qor::test::SystemTimeAt;

// The result is the first moment minus the second, in signed milliseconds. 2009-01-01 to
// 2010-01-01 spans 365 days, and 2008-02-28 to 2008-03-01 spans 2 days because of February 29.
TEST(SystemTimeDiffMs, SignedMillisecondsAcrossDaysAndYears) {
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2009, 3, 8, 2, 0, 0, 500), SystemTimeAt(2009, 3, 8, 2)), 500);
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2009, 3, 8), SystemTimeAt(2009, 3, 9)), -86400000);
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2010, 1, 1), SystemTimeAt(2009, 1, 1)), 365LL * 86400000);
  EXPECT_EQ(SystemTimeDiffMs(SystemTimeAt(2008, 3, 1), SystemTimeAt(2008, 2, 28)), 2LL * 86400000) << "leap year";
}

// Only year, month and day count. The year decides first (2008-12-31 < 2009-01-01), and the time
// of day and wDayOfWeek are ignored. Results are -1, 0 or 1.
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
