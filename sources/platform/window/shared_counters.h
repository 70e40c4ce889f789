// Device-wide state shared by every process of the device, in one small block of shared memory
// that "run/window-counters" names:
// the next window handle, z-order stamps, the screen's and the window table's change counters, and
// the few windows the whole device agrees on (the front window, pen capture, busy cursor). Handles are never reused while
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
// `count` such stamps at once, for windows raised together (an activated window and the
// windows that come along with it): the first is returned, the others follow it kZOrderGap
// apart, and no stamp given to anyone else lies between them.
uint64_t NextZOrderStamps(uint32_t count);
// A stamp smaller than every stamp given before on this device (bottom of the z-order).
uint64_t NextBottomStamp();

// Counts every change that may alter the composed screen; waiters on it are woken.
void BumpScreenSequence();
uint64_t CurrentScreenSequence();
// True when the counter moved past `seen` within the time (0xFFFFFFFF: no limit).
bool WaitScreenSequence(uint64_t seen, uint32_t timeoutMs);

// Counts a window record written or removed, once it is in place or gone; *before: the count
// before this one. False, counting nothing, when the counters cannot be used.
bool CountWindowTableChange(uint64_t* before);
// The records written or removed on the device so far; false when the counters cannot be used
// (then nothing read from the table may be kept for later).
bool WindowTableChanges(uint64_t* count);

// Pen and key messages on their way: counted when queued for a thread, and done once that
// thread asks for its next message after taking one (it has handled it), or when it drops it.
// The screen is idle only when none is on its way.
void CountInputSent();
void CountInputDone(uint64_t count);
uint64_t InputNotYetHandled();

// The device's front window (foreground) and the stamp it was raised with when it came to the
// front, held together in one word: stacking and the front are two steps, and only the order of
// their stamps says which of two activations on their way at once came last. The later one
// takes both the top and the front; the earlier one, finishing after it, takes neither from it.
enum class FrontClaim {
  kTaken,      // the window is in front
  kOvertaken,  // a window raised with a later stamp holds or held the front: it came after
  kRefused,    // `mayReplace` would not have the window that holds it replaced
};
// Makes `hwnd`, raised with `stamp` (NextZOrderStamp), the front window. `mayReplace` (null:
// any) is asked about the window that holds the front (0: none). *previous: the window that
// held it before (0: none).
FrontClaim ClaimFront(uint32_t hwnd, uint64_t stamp, bool (*mayReplace)(uint32_t holder), uint32_t* previous);
// The front window as written (it may have ended since); 0: none.
uint32_t FrontWindow();
// Empties the front while `hwnd` holds it; false when another window holds it. Its stamp stays:
// an activation older than the one that put `hwnd` there still takes nothing.
bool LeaveFront(uint32_t hwnd);

// Device-wide window slots: the window holding the pen capture, the process that shows the busy
// cursor, whether the input panel is up (1) or down (0), the caret's blink period (0: never set)
// and the top-level window that raised the input panel (0: none known). Exchange returns the
// previous value.
enum class SharedSlot { Capture, BusyCursorProcess, InputPanelUp, CaretBlinkTime, InputPanelOwner };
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
