/*
 * Checks the kernel's conversions between SYSTEMTIME fields and FILETIME tick counts, the day of
 * week worked out on the way back, and CompareFileTime. Known dates are converted both ways and
 * compared field by field. Every day of a leap year is stepped through as a raw tick count.
 * Impossible dates must fail with ERROR_INVALID_PARAMETER, and tick counts with the top bit set
 * are refused.
 */
#include <win/kernel.h>

#include "system_time.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using qor::test::SystemTimeAt;

// Joins the two 32-bit halves into one 64-bit count, with the high half shifted 32 places up.
ULONGLONG Ticks(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// One row of the known-date table: the date to convert, the tick count it must give, and the day
// of week it must come back with.
struct KnownDate {
  SYSTEMTIME time;
  ULONGLONG ticks;  // 100 ns since 1601-01-01
  WORD dayOfWeek;   // 0 = Sunday
};

// The 1970 row is 11644473600 seconds after 1601 times 10,000,000 ticks a second, so
// 116444736000000000. 1601-01-01 itself is tick 0 and comes back as Monday, 1.
TEST(SystemTimeToFileTime, KnownDatesAndDayOfWeek) {
  const KnownDate cases[] = {
      {SystemTimeAt(1601, 1, 1), 0, 1},
      {SystemTimeAt(1970, 1, 1), 116444736000000000ULL, 4},
      {SystemTimeAt(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ULL, 2},
      {SystemTimeAt(2024, 12, 31, 23, 59, 59, 999), 133801631999990000ULL, 2},
      {SystemTimeAt(2100, 3, 1), 157520160000000000ULL, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time.wYear << "-" << c.time.wMonth << "-" << c.time.wDay);
    SYSTEMTIME in = c.time;
    // A wrong day of week on input proves the conversion works from the date alone.
    in.wDayOfWeek = 6;  // ignored on input
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&in, &ft));
    EXPECT_EQ(Ticks(ft), c.ticks);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
    // This copies back whatever SystemTimeAt put in the day of week, so memcmp judges only the
    // other fields.
    back.wDayOfWeek = c.time.wDayOfWeek;
    EXPECT_EQ(0, memcmp(&back, &c.time, sizeof back)) << "round trip changed the time";
  }
}

// 2028 has 366 days, so this walks through 29 February and ends on 31 December.
TEST(SystemTimeToFileTime, EveryDayOfALeapYearRoundTrips) {
  SYSTEMTIME st = SystemTimeAt(2028, 1, 1, 6, 7, 8, 9);
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  ULONGLONG start = Ticks(ft);
  WORD expectedDow = 6;  // 2028-01-01 is a Saturday
  for (int day = 0; day < 366; ++day) {
    // A day is 86400 s × 10,000,000 ticks, which is 864000000000.
    ULONGLONG t = start + static_cast<ULONGLONG>(day) * 864000000000ULL;
    // FILETIME takes the low half first, then the high half.
    FILETIME f{static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
    SYSTEMTIME s;
    ASSERT_TRUE(FileTimeToSystemTime(&f, &s));
    EXPECT_EQ(s.wDayOfWeek, expectedDow);
    // The day of week wraps from Saturday (6) to Sunday (0).
    expectedDow = (expectedDow + 1) % 7;
    FILETIME again;
    ASSERT_TRUE(SystemTimeToFileTime(&s, &again));
    ASSERT_EQ(Ticks(again), t) << "day " << day;
  }
  FILETIME last;
  SYSTEMTIME dec31 = SystemTimeAt(2028, 12, 31, 6, 7, 8, 9);
  SystemTimeToFileTime(&dec31, &last);
  // Day 365 from 1 January lands on 31 December only because 2028 is a leap year.
  EXPECT_EQ(Ticks(last), start + 365ULL * 864000000000ULL);
}

// Each entry breaks one rule. 1900 is no leap year, being a century not divisible by 400, and
// 1600-12-31 lies before tick 0.
TEST(SystemTimeToFileTime, ImpossibleDatesFail) {
  const SYSTEMTIME bad[] = {
      SystemTimeAt(2024, 0, 1),           SystemTimeAt(2024, 13, 1),
      SystemTimeAt(2024, 1, 0),           SystemTimeAt(2023, 2, 29),
      SystemTimeAt(1900, 2, 29),          SystemTimeAt(2024, 4, 31),
      SystemTimeAt(2024, 1, 1, 24),       SystemTimeAt(2024, 1, 1, 0, 60),
      SystemTimeAt(2024, 1, 1, 0, 0, 60), SystemTimeAt(2024, 1, 1, 0, 0, 0, 1000),
      SystemTimeAt(1600, 12, 31),         SystemTimeAt(0, 0, 0),
  };
  for (const auto& st : bad) {
    FILETIME ft{123, 456};
    // Clearing the error first means the code checked below can only have come from this call.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft))
        << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour << ":" << st.wMinute << ":" << st.wSecond;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SYSTEMTIME leap = SystemTimeAt(2000, 2, 29);
  FILETIME ft;
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft)) << "2000 is a leap year";
}

// This is a count of 2^63 ticks, which FileTimeToSystemTime refuses.
TEST(FileTimeToSystemTime, RejectsValuesWithTheTopBitSet) {
  FILETIME ft{0, 0x80000000u};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&ft, &st));
}

// a is 0x1FFFFFFFF and b is 0x200000000. Comparing only the low halves would order them the wrong
// way.
TEST(CompareFileTime, OrdersByTheWholeValue) {
  FILETIME a{0xFFFFFFFFu, 1}, b{0, 2}, c{0, 2};
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&b, &c), 0);
}

}  // namespace
