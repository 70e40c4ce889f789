// The device's window table: one small file per window under run/windows, written by the
// owning process and read by every process of the device. A record whose process has ended
// counts as no window and is removed when met.
//
// Every record written or removed is counted in the device's shared counters: a process reads
// the other processes' records again only once that count (or the folder) changed since it last
// read them, and answers for its own windows from what it wrote.
#pragma once

#include "process_liveness.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::window {

struct WindowRecord {
  uint32_t hwnd = 0;
  int32_t pid = 0;
  uint32_t tid = 0;
  uint64_t processStart = 0;  // start time of the owning process, against pid reuse
  uint32_t parent = 0;
  uint32_t owner = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  uint64_t z = 0;  // larger is nearer the top among windows of the same band (topmost or not)
  // In the parent's client coordinates; the screen's for a top-level window.
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t fullScreen = 0;  // SHFS_HIDE* flags in force for this window
  std::u16string className;
  std::u16string title;
};

// Written and removed by the window's own process only. A record written as it was last written
// is not written again.
bool WriteWindowRecord(const WindowRecord& record);
void RemoveWindowRecord(uint32_t hwnd);
// The record of a window whose process still runs.
std::optional<WindowRecord> ReadWindowRecord(uint32_t hwnd);
// Every live window of the device, in no particular order.
std::vector<WindowRecord> ReadAllWindowRecords();

}  // namespace qor::window
