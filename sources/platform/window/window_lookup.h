// What any process of the device can learn about a window: its record, from this process's
// own windows or from the shared table.
#pragma once

#include "window_table.h"

#include <win/window.h>

#include <optional>

namespace qor::window {

std::optional<WindowRecord> LookupWindow(HWND hwnd);
// Writes the shared record of a window of this process after a change to `record`.
void PublishLocalRecord(uint32_t hwnd);
// Puts a window of this process at `stamp` among the windows of its band (published, and the
// screen told); false when it is no window of this process.
bool StackAt(HWND hwnd, uint64_t stamp);
// Counts a change to a window of this process that may move where it draws (see
// win/window_geometry.h); called after the change is made.
void BumpGeometryGeneration();

}  // namespace qor::window
