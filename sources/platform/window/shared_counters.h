// Device-wide counters shared by every process of the device: the next window handle and the
// next z-order stamp. They live in a small mapped file under run/ so that handles are never
// reused while the device runs.
#pragma once

#include <cstdint>

namespace qor::window {

// A new window handle value: even, never HWND_BROADCAST, unique on the device; 0 when the
// counters file cannot be used.
uint32_t NextWindowHandle();
// A stamp larger than every stamp given before on this device (top of the z-order).
uint64_t NextZOrderStamp();

}  // namespace qor::window
