// The device clock: frozen and shifted system time, the device time zone and the tick count,
// all shared by the processes of one device.
#include <win/kernel.h>

#include "child_program.h"
#include "system_time.h"

#include <gtest/gtest.h>

#include <win/device.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

using namespace qor::test;

TIME_ZONE_INFORMATION CentralEurope() {
  TIME_ZONE_INFORMATION z{};
  z.Bias = -60;
  z.StandardDate = TransitionRule(10, 0, 5, 3);
  z.DaylightDate = TransitionRule(3, 0, 5, 2);
  z.DaylightBias = -60;
  return z;
}

TIME_ZONE_INFORMATION EasternAustralia() {
  TIME_ZONE_INFORMATION z{};
  z.Bias = -600;
  z.StandardDate = TransitionRule(4, 0, 1, 3);
  z.DaylightDate = TransitionRule(10, 0, 1, 2);
  z.DaylightBias = -60;
  return z;
}

BOOL SetZone(TIME_ZONE_INFORMATION zone) { return SetTimeZoneInformation(&zone); }

class DeviceClock : public DeviceTest {};

TEST_F(DeviceClock, StartsOnUtcWithRealTime) {
  TIME_ZONE_INFORMATION z;
  EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(z.Bias, 0);
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wYear, local.wYear);
  EXPECT_EQ(utc.wHour, local.wHour);
  time_t now = time(nullptr);
  tm host;
  gmtime_r(&now, &host);
  EXPECT_EQ(utc.wYear, host.tm_year + 1900);
  EXPECT_EQ(utc.wDayOfWeek, host.tm_wday);
}

TEST_F(DeviceClock, FrozenTimeStaysAndZoneRulesGiveLocalTime) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  struct Case {
    SYSTEMTIME utc;
    WORD localHour, localMinute, localSecond;
    DWORD zoneId;
  };
  const Case cases[] = {
      {SystemTimeAt(2024, 1, 15, 12), 13, 0, 0, TIME_ZONE_ID_STANDARD},
      {SystemTimeAt(2024, 7, 1, 12), 14, 0, 0, TIME_ZONE_ID_DAYLIGHT},
      {SystemTimeAt(2024, 3, 31, 0, 59, 59), 1, 59, 59, TIME_ZONE_ID_STANDARD},  // last second before the change
      {SystemTimeAt(2024, 3, 31, 1, 0, 0), 3, 0, 0, TIME_ZONE_ID_DAYLIGHT},
      {SystemTimeAt(2024, 10, 27, 0, 59, 59), 2, 59, 59, TIME_ZONE_ID_DAYLIGHT},
      {SystemTimeAt(2024, 10, 27, 1, 0, 0), 2, 0, 0, TIME_ZONE_ID_STANDARD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.utc.wMonth << "-" << c.utc.wDay << " " << c.utc.wHour << ":" << c.utc.wMinute);
    ASSERT_TRUE(qor::kernel::FreezeSystemTime(c.utc));
    SYSTEMTIME local;
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, c.localHour);
    EXPECT_EQ(local.wMinute, c.localMinute);
    EXPECT_EQ(local.wSecond, c.localSecond);
    TIME_ZONE_INFORMATION z;
    EXPECT_EQ(GetTimeZoneInformation(&z), c.zoneId);
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wHour, c.utc.wHour);
    EXPECT_EQ(utc.wSecond, c.utc.wSecond);
  }
  Sleep(20);
  SYSTEMTIME again;
  GetSystemTime(&again);
  EXPECT_EQ(again.wMilliseconds, 0) << "a frozen clock does not move";
}

TEST_F(DeviceClock, SouthernZoneHasDaylightTimeOverNewYear) {
  ASSERT_TRUE(SetZone(EasternAustralia()));
  SYSTEMTIME local;
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 1, 15, 0));
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 11);
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 15, 0));
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 10);
}

TEST_F(DeviceClock, LocalFileTimeUsesTheBiasInForceNow) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 7, 1, 12));  // daylight time now: UTC+2
  SYSTEMTIME winter = SystemTimeAt(2024, 1, 1, 12);
  FILETIME utc, local, back;
  SystemTimeToFileTime(&winter, &utc);
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME shown;
  FileTimeToSystemTime(&local, &shown);
  EXPECT_EQ(shown.wHour, 14);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(CompareFileTime(&utc, &back), 0);
}

TEST_F(DeviceClock, RejectsNonsenseZonesAndDates) {
  TIME_ZONE_INFORMATION z = CentralEurope();
  z.DaylightDate.wMonth = 13;
  EXPECT_FALSE(SetTimeZoneInformation(&z));
  z = CentralEurope();
  z.StandardDate.wDay = 0;
  EXPECT_FALSE(SetTimeZoneInformation(&z));
  SYSTEMTIME bad = SystemTimeAt(2024, 2, 30);
  EXPECT_FALSE(SetSystemTime(&bad));
  EXPECT_FALSE(qor::kernel::FreezeSystemTime(bad));
}

TEST_F(DeviceClock, SetSystemTimeShiftsAndKeepsRunning) {
  SYSTEMTIME target = SystemTimeAt(2020, 5, 5, 10, 0, 0);
  ASSERT_TRUE(SetSystemTime(&target));
  Sleep(30);
  FILETIME now, set;
  GetSystemTimeAsFileTime(&now);
  SystemTimeToFileTime(&target, &set);
  ULONGLONG a = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  ULONGLONG b = (static_cast<ULONGLONG>(set.dwHighDateTime) << 32) | set.dwLowDateTime;
  EXPECT_GE(a, b + 250000ULL) << "the clock runs on from the time set";
  EXPECT_LT(a, b + 50000000ULL);
  qor::kernel::UseRealSystemTime();
  SYSTEMTIME real;
  GetSystemTime(&real);
  EXPECT_GT(real.wYear, 2020);
}

TEST_F(DeviceClock, EachDeviceHasItsOwnClock) {
  ASSERT_TRUE(SetZone(CentralEurope()));
  qor::kernel::FreezeSystemTime(SystemTimeAt(2024, 1, 1));
  {
    TempDevice other;
    TIME_ZONE_INFORMATION z;
    EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_UNKNOWN);
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_GT(now.wYear, 2024);
  }
  qor::device::SetRoot(device_.Root());
  TIME_ZONE_INFORMATION z;
  EXPECT_EQ(GetTimeZoneInformation(&z), TIME_ZONE_ID_STANDARD);
}

TEST_F(DeviceClock, TickCountMovesWhenAdvanced) {
  DWORD before = GetTickCount();
  qor::kernel::AdvanceTickCount(3600 * 1000);
  DWORD after = GetTickCount();
  EXPECT_GE(after - before, 3600u * 1000u);
  EXPECT_LT(after - before, 3600u * 1000u + 5000u);
  Sleep(50);
  EXPECT_GE(GetTickCount() - after, 45u) << "milliseconds";
}

TEST_F(DeviceClock, TickCountAgreesBetweenProcesses) {
  InstallKernelChild(device_);
  qor::kernel::AdvanceTickCount(123456789);  // the child must see the device's offset too
  DWORD before = GetTickCount();
  ASSERT_EQ(RunChild(u"write-tick \\tick.txt"), 0u);
  DWORD after = GetTickCount();
  DWORD childTick = static_cast<DWORD>(std::stoul(ReadDeviceFile(device_, "\\tick.txt")));
  EXPECT_LE(before, childTick);
  EXPECT_LE(childTick, after);
}

}  // namespace
