// The Sync page's controls shown for a Schedule word, and the word stored back from them.
#include "settings/sync_schedule.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the stored Schedule word, the controls expected from it, and the word
// expected back when those controls are stored again unchanged.
struct ScheduleCase {
  UINT32 stored;
  bool docked;
  bool freeOnly;
  int mode;
  int interval;
  UINT32 storedBackUntouched;
};

TEST(SyncSchedule, ControlsShownAndTheWordStoredBackWithoutChanges) {
  // Read off the rows: bit 16 sets the docked box, bit 18 the free-connections box, and the low 16
  // bits hold minutes, with 60, 120, 300 and 1440 giving interval indexes 0 to 3. A zero period
  // reads as manual. A period of 90 reads as the first interval, so it is stored back as 60 (0x3C)
  // with the docked bit kept.
  const ScheduleCase cases[] = {
      {0x1003C, true, false, kSyncAuto, 0, 0x1003C},
      {0x40000, false, true, kSyncManual, 0, 0x40000},
      {0x10000 | 90, true, false, kSyncAuto, 0, 0x1003C},  // 90 minutes matches no entry
      {0x00078, false, false, kSyncAuto, 1, 0x00078},
      {0x5012C, true, true, kSyncAuto, 2, 0x5012C},
      {0x005A0, false, false, kSyncAuto, 3, 0x005A0},
      {0xFF02003C, false, false, kSyncAuto, 0, 0xFF02003C},  // foreign bits 17 and 24-31
      {0x80020000, false, false, kSyncManual, 0, 0x80020000},
  };
  for (const ScheduleCase& c : cases) {
    const SYNC_CONTROLS controls = SyncControlsFromSchedule(c.stored);
    EXPECT_EQ(controls.docked, c.docked) << std::hex << c.stored;
    EXPECT_EQ(controls.freeConnectionsOnly, c.freeOnly) << std::hex << c.stored;
    EXPECT_EQ(controls.mode, c.mode) << std::hex << c.stored;
    EXPECT_EQ(controls.intervalIndex, c.interval) << std::hex << c.stored;
    // Storing back takes the old word as well as the controls, which is how the bits outside 16,
    // 18 and the period survive untouched.
    EXPECT_EQ(ScheduleFromSyncControls(c.stored, controls), c.storedBackUntouched) << std::hex << c.stored;
  }
}

TEST(SyncSchedule, ManualStoresNoPeriodAndKeepsTheBoxesAndForeignBits) {
  SYNC_CONTROLS controls = SyncControlsFromSchedule(0x8001012C);
  controls.mode = kSyncManual;
  controls.freeConnectionsOnly = true;
  // Traced: 0x8001012C keeps bit 31 and bit 16, gains bit 18 from the box, and loses its
  // 300-minute period because the mode is manual, giving 0x80050000.
  EXPECT_EQ(ScheduleFromSyncControls(0x8001012C, controls), 0x80050000u);
  controls.docked = false;
  EXPECT_EQ(ScheduleFromSyncControls(0x8001012C, controls), 0x80040000u);
}

TEST(SyncSchedule, AutoWithoutASelectionStoresTheFirstInterval) {
  SYNC_CONTROLS controls;
  controls.mode = kSyncAuto;
  // Both an index below 0 and one past the last interval store 60, the first interval.
  for (int index : {-1, 4}) {
    controls.intervalIndex = index;
    EXPECT_EQ(ScheduleFromSyncControls(0, controls), 60u) << index;
  }
  controls.intervalIndex = 3;
  // The old word's bit 18 is dropped, so the boxes, not the stored word, decide bits 16 and 18.
  EXPECT_EQ(ScheduleFromSyncControls(0x40000, controls), 0x5A0u) << "the boxes, both clear, clear their bits";
}

}  // namespace
