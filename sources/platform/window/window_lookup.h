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
// Counts a change to a window of this process that may move where it draws (see
// win/window_geometry.h); called after the change is made.
void BumpGeometryGeneration();

}  // namespace qor::window
