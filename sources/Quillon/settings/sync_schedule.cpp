/*
 * Maps the Schedule word to the Sync page's control states and back; the way back starts from the
 * stored word, so bits the page has no control for survive.
 */
#include "settings/sync_schedule.h"

SYNC_CONTROLS SyncControlsFromSchedule(UINT32 schedule) {
  SYNC_CONTROLS controls;
  controls.docked = (schedule & kScheduleDocked) != 0;
  controls.freeConnectionsOnly = (schedule & kScheduleFreeConnectionsOnly) != 0;
  const UINT32 minutes = schedule & kSchedulePeriodBits;
  // A zero period keeps manual mode; a nonzero period missing from the list, say 90, still shows
  // automatic mode with the first interval.
  if (minutes != 0) {
    controls.mode = kSyncAuto;
    for (int i = 0; i < kSyncIntervalCount; ++i) {
      if (kSyncIntervalMinutes[i] == minutes) {
        controls.intervalIndex = i;
        break;
      }
    }
  }
  return controls;
}

UINT32 ScheduleFromSyncControls(UINT32 schedule, const SYNC_CONTROLS& controls) {
  UINT32 word = schedule & ~(kScheduleDocked | kScheduleFreeConnectionsOnly | kSchedulePeriodBits);
  if (controls.docked) word |= kScheduleDocked;
  if (controls.freeConnectionsOnly) word |= kScheduleFreeConnectionsOnly;
  if (controls.mode == kSyncAuto) {
    const int index = controls.intervalIndex >= 0 && controls.intervalIndex < kSyncIntervalCount ? controls.intervalIndex : 0;
    word |= kSyncIntervalMinutes[index];
  }
  return word;
}
