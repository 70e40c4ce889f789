// Device-wide state shared by every process of the device, in one small block of shared memory
// that "run/window-counters" names:
// the next window handle, z-order stamps, the screen's change counter, and the few windows the
// whole device agrees on (foreground, pen capture, busy cursor). Handles are never reused while
// the device runs.
#pragma once

#include <cstdint>

namespace qor::window {

// A new window handle value: even, never HWND_BROADCAST, unique on the device; 0 when the
// counters file cannot be used.
uint32_t NextWindowHandle();
// Stamps given out at either end lie kZOrderGap apart, so that a window placed after another can
// take a stamp between that one and the next below it.
constexpr uint64_t kZOrderGap = uint64_t{1} << 16;
// A stamp larger than every stamp given before on this device (top of the z-order).
uint64_t NextZOrderStamp();
// A stamp smaller than every stamp given before on this device (bottom of the z-order).
uint64_t NextBottomStamp();

// Counts every change that may alter the composed screen; waiters on it are woken.
void BumpScreenSequence();
uint64_t CurrentScreenSequence();
// True when the counter moved past `seen` within the time (0xFFFFFFFF: no limit).
bool WaitScreenSequence(uint64_t seen, uint32_t timeoutMs);

// Pen and key messages on their way: counted when queued for a thread, and done once that
// thread asks for its next message after taking one (it has handled it), or when it drops it.
// The screen is idle only when none is on its way.
void CountInputSent();
void CountInputDone(uint64_t count);
uint64_t InputNotYetHandled();

// Device-wide window slots: the foreground window, the window holding the pen capture, the
// process that shows the busy cursor, whether the input panel is up (1) or down (0), the
// caret's blink period (0: never set) and the top-level window that raised the input panel (0:
// none known). Exchange returns the previous value.
enum class SharedSlot { Foreground, Capture, BusyCursorProcess, InputPanelUp, CaretBlinkTime, InputPanelOwner };
uint32_t ReadSlot(SharedSlot slot);
// Which virtual keys are down on the device (the pen is VK_LBUTTON).
void SetKeyDown(unsigned vk, bool down);
bool IsKeyDown(unsigned vk);
// The modifier keys (Shift, Ctrl, Alt) down on the device now, one bit each, as queued input
// carries them; and whether `vk` is one of them down in such a set (false when it is no
// modifier).
uint32_t HeldModifiers();
bool IsModifier(unsigned vk);
bool ModifierIn(uint32_t modifiers, unsigned vk);
uint32_t ExchangeSlot(SharedSlot slot, uint32_t value);
// Sets the slot to `value` only when it holds `expected`.
bool CompareExchangeSlot(SharedSlot slot, uint32_t expected, uint32_t value);

}  // namespace qor::window
