// When a request's data is due, at fixed clocks, and the run mode word.
#include <gtest/gtest.h>

#include <win/kernel.h>

#include "engine/DueRules.h"
#include "objects/Exports.h"

namespace {

using qor::ambrel::IsDue;
using qor::ambrel::IsOlderThan;
using qor::ambrel::RunModeOf;

// A fixed clock, so every age below is an exact number of minutes from it.
constexpr SYSTEMTIME kNow{2026, 12, 6, 12, 18, 30, 0, 0};

// `FILETIME` counts 100 ns ticks, so a minute is 60 × 10,000,000 ticks; the `INT64` cast keeps the
// product from overflowing `int` (100,000 minutes is 6 × 10^13 ticks), and a negative age, e.g.
// -120, gives a time two hours after `kNow`.
SYSTEMTIME MinutesBefore(const SYSTEMTIME& time, int minutes) {
  FILETIME file{};
  SystemTimeToFileTime(&time, &file);
  UINT64 ticks = (static_cast<UINT64>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  ticks -= static_cast<UINT64>(static_cast<INT64>(minutes) * 60 * 10000000);
  file.dwLowDateTime = static_cast<DWORD>(ticks);
  file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME out{};
  FileTimeToSystemTime(&file, &out);
  return out;
}

class Data {
 public:
  // Any age at or above -100000 sets the data's time, including the future time of -120; `kNoTime`
  // falls below that bound and leaves the time unset.
  Data(INT32 status, int ageMinutes) : m_data(CreateWeatherData()) {
    m_data->AddRef();
    m_data->SetStatus(status);
    if (ageMinutes >= -100000) {
      const SYSTEMTIME time = MinutesBefore(kNow, ageMinutes);
      m_data->SetTime(&time);
    }
  }
  ~Data() { m_data->Release(); }
  IWeatherData* get() const { return m_data; }

 private:
  IWeatherData* m_data;
};

constexpr int kNoTime = -1000000;

struct DueCase {
  const char* what;
  bool forced;
  bool scheduled;
  UINT32 schedule;
  INT32 status;
  int ageMinutes;
  bool due;
};

// Besides the period, the table shows a 3-minute rule for unscheduled runs (2 minutes fresh, 3
// due), and that "forced" is ignored once the run is scheduled.
TEST(DueRules, WhatARunFetches) {
  const DueCase cases[] = {
      {"scheduled: done 59 minutes ago is fresh", false, true, 0x003C, 3, 59, false},
      {"scheduled: done 60 minutes ago is due", false, true, 0x003C, 3, 60, true},
      {"scheduled: an error status waits for the next period", false, true, 0x003C, 6, 600, false},
      {"scheduled: never fetched is due", false, true, 0x003C, 0, kNoTime, true},
      {"scheduled: period 0 fetches nothing", false, true, 0x10000, 0, kNoTime, false},
      {"forced and scheduled follows the schedule", true, true, 0x003C, 3, 10, false},
      {"unscheduled: done 2 minutes ago is fresh", false, false, 0x003C, 3, 2, false},
      {"unscheduled: done 3 minutes ago is due", false, false, 0x003C, 3, 3, true},
      {"unscheduled: an error status is due", false, false, 0x003C, 6, 0, true},
      {"forced: fresh data is due all the same", true, false, 0x003C, 3, 0, true},
      {"done without a time is due", false, false, 0x003C, 3, kNoTime, true},
      {"a time in the future is never old", false, false, 0x003C, 3, -120, false},
  };
  for (const DueCase& c : cases) {
    Data data(c.status, c.ageMinutes);
    EXPECT_EQ(IsDue(data.get(), c.forced, c.scheduled, c.schedule, kNow), c.due) << c.what;
  }
  // Null data is never due, not even in a forced run.
  EXPECT_FALSE(IsDue(nullptr, true, false, 0x3C, kNow)) << "no data object";
}

TEST(DueRules, OlderThanCountsWholeMinutesOfTheStoredTime) {
  Data data(3, 5);
  // Five minutes old counts as older than 5 but not than 6, so the limit itself is included.
  EXPECT_TRUE(IsOlderThan(data.get(), 5, kNow));
  EXPECT_FALSE(IsOlderThan(data.get(), 6, kNow));
}

// Bit 0 is the forced flag; bit 1 comes from 0x40000 in the `Schedule` word (0x4003C → 2, 0x1003C
// → 0) or from status bit 0x200, so 0x1FF, which lacks 0x200, leaves only bit 0.
TEST(DueRules, RunModeWord) {
  EXPECT_EQ(RunModeOf(false, 0, 0x1003C), 0);
  EXPECT_EQ(RunModeOf(true, 0, 0x1003C), 1);
  EXPECT_EQ(RunModeOf(false, 0, 0x4003C), 2);
  EXPECT_EQ(RunModeOf(true, 0, 0x4003C), 3);
  // Phone status bit 0x200 decides bit 1 whatever the Schedule word says.
  EXPECT_EQ(RunModeOf(false, 0x200, 0), 2);
  EXPECT_EQ(RunModeOf(true, 0x200, 0), 3);
  EXPECT_EQ(RunModeOf(true, 0x1FF, 0), 1);
}

}  // namespace
