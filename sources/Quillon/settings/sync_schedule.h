// The Sync page's controls and the service's `Schedule` word: bits 0-15 the period in minutes
// (0 = manual updates only), bit 16 update when docked, bit 18 free connections only; every
// other bit is kept as it was read.
#pragma once

#include <win/types.h>

inline constexpr UINT32 kScheduleDocked = 0x10000;
inline constexpr UINT32 kScheduleFreeConnectionsOnly = 0x40000;
inline constexpr UINT32 kSchedulePeriodBits = 0xFFFF;

// The intervals the page offers, in list order.
inline constexpr int kSyncIntervalCount = 4;
inline constexpr UINT32 kSyncIntervalMinutes[kSyncIntervalCount] = {60, 120, 300, 1440};

enum SyncMode { kSyncManual = 0, kSyncAuto = 1 };

struct SYNC_CONTROLS {
  bool docked = false;
  bool freeConnectionsOnly = false;
  int mode = kSyncManual;
  int intervalIndex = 0;  // a period that matches no entry shows the first
};

SYNC_CONTROLS SyncControlsFromSchedule(UINT32 schedule);
// The word to store: `schedule`'s other bits with the controls packed in. An interval index
// outside the list (no selection) stores the first entry.
UINT32 ScheduleFromSyncControls(UINT32 schedule, const SYNC_CONTROLS& controls);
