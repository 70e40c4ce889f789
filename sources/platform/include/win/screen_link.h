// What the screen program needs from the window manager: the visible top-level windows of every
// process in stacking order, their pixels without copies, a counter to sleep on until something
// changes, and the way in for pen and key input.
//
// Surfaces: each top-level window's pixels live in a memory file of its process, sealed so that
// its size never changes (no reader or writer can meet a page that went missing).
// "<device root>/run/surfaces/<handle as 8 lowercase hex digits>" is a regular file of 32 bytes
// naming it: u32 magic "QSN1" (0x314E5351), i32 process id, i32 descriptor, u32 0, u64 the memory
// file's inode, u64 its size; the screen opens "/proc/<process>/fd/<descriptor>" and takes it
// only when it is that sealed file. The memory file's layout (little-endian):
//   offset  0  u32 magic "QSF1" (0x31465351)     offset  4  u32 header bytes (232)
//   offset  8  u32 width     12 u32 height     16 u32 stride (bytes per row, a multiple of 4)
//   offset 20  u32 format (565: RGB565 pixels, one u16 each)
//   offset 24  u32 replaced (nonzero: the window has a newer surface file; open it again)
//   offset 32  u64 sequence (counts drawing; each drawing notes its rectangle in the ring)
//   offset 40  ring of 8 damage notes of 24 bytes: u64 sequence, i32 left, top, right, bottom;
//              note n lives at slot n % 8 and is whole when its sequence field reads n.
//   offset 232 pixels, rows top-down (row 0 is the top of the window).
// The owner never reads anything a reader writes: readers map the file read-only.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor::screen_link {

struct ScreenLayer {
  uint32_t hwnd = 0;
  int32_t pid = 0;
  RECT rect{0, 0, 0, 0};  // screen coordinates
  bool topmost = false;
  DWORD fullScreenFlags = 0;  // SHFS_HIDETASKBAR / SHFS_HIDESIPBUTTON / SHFS_HIDESTARTICON in force
  std::u16string title;
  std::u16string className;
};

// Visible top-level windows of every process of the device, bottom to top.
std::vector<ScreenLayer> VisibleTopLevelWindows();

// A window's surface as its process last drew it, mapped read-only. Whatever the file says is
// checked against the file's real size once, when opened; later changes to the header by its
// owner cannot make a reader go outside the mapping.
class SurfaceView {
 public:
  // Null when the window has no surface (never drawn, gone) or the file is not a valid surface.
  static std::unique_ptr<SurfaceView> Open(uint32_t hwnd);
  // Whether the window's owner has named a surface for it at all (it has drawn), readable or not.
  static bool Named(uint32_t hwnd);
  ~SurfaceView();
  SurfaceView(const SurfaceView&) = delete;
  SurfaceView& operator=(const SurfaceView&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  // Row y (0 = top) of RGB565 pixels; null outside 0..Height()-1.
  const uint16_t* Row(int y) const;
  uint64_t Sequence() const;
  // The owner made a newer surface (the window was resized): open again.
  bool Replaced() const;
  // What was drawn since the last call (the whole surface the first time, or when this reader
  // fell too far behind); empty when nothing was.
  RECT TakeDamage();

 private:
  SurfaceView() = default;
  const void* map_ = nullptr;
  size_t mapBytes_ = 0;
  const unsigned char* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  uint64_t seen_ = 0;
};

// The device-wide change counter: bumped on any window create/destroy/move/show/z-order or
// full-screen change and on any drawing into a surface.
uint64_t ScreenSequence();
// True when the counter moved past `seen` before the time ran out (INFINITE: no limit).
bool WaitForScreenChange(uint64_t seen, DWORD timeoutMs);
// Moves the counter on without a change, waking every waiter (a program that ends wakes its
// own threads waiting for the screen this way).
void NotifyScreenChange();

// Pen input at a screen point: to the window holding the capture, else to the topmost enabled
// visible window under the point (children included), in its client coordinates, queued to its
// thread as WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP. A pen-down brings the window's
// top-level window to the front and activates it. False when no window takes it.
enum class PenAction { Down, Move, Up };
bool DeliverPen(POINT screenPoint, PenAction action, DWORD time);
// A mouse wheel turned over a screen point by `delta` (WHEEL_DELTA a notch, more than 0 away from
// the user): WM_MOUSEWHEEL to the window holding the capture, else to the topmost enabled visible
// window under the point. False when no window takes it.
bool DeliverWheel(POINT screenPoint, int delta, DWORD time);
// A key to the focus window of the foreground window's thread (WM_KEYDOWN / WM_KEYUP). The
// key's state follows (GetAsyncKeyState: Shift and Ctrl among them).
// `charactersApart`: the keyboard delivers the characters this key types itself
// (DeliverCharacter), so TranslateMessage makes none from it.
bool DeliverKey(UINT vk, bool down, DWORD time, bool charactersApart = false);
// A typed character, any UTF-16 unit (a character beyond it comes as its two surrogates), to
// the same window as a key (WM_CHAR), as the input panel or a desktop keyboard's text gives it.
bool DeliverCharacter(char16_t character, DWORD time);
// The device's help request to the program in front (or to the thread of the top-level window
// given, the one that was in front when the Start menu opened): WM_HELP to that thread's active
// window, lParam pointing to a HELPINFO that names the focus window (HELPINFO_WINDOW). False
// when there is no such window.
bool DeliverHelp(DWORD time, HWND topLevel = nullptr);

HWND ForegroundWindow();
// The foreground window as the device's shared state holds it, unchecked: it may be gone, or be
// whatever a careless process wrote there. No file is read: with ScreenSequence, a cheap way to
// tell whether the front may have changed since an earlier look, never a window to act on.
HWND StoredForegroundWindow();
// Whether the calling thread is handling a key message it dispatched (DispatchMessage): a menu
// it opens now was opened by a key, and shows its first entry highlighted.
bool HandlingKey();
// Pen and key messages delivered to a program's thread that it has not yet handled (it handled
// one once it asks for its next message).
uint64_t InputNotYetHandled();
// Height of the task bar strip at the top of the screen: (dpiY * 26 + 48) / 96 pixels.
int TaskBarHeight();
// Height of the input panel at the bottom of the screen while it is up: (dpiY * 80 + 48) / 96
// pixels. The device has no on-screen keyboard here (the desktop keyboard types), but the work
// area shrinks by the panel as it would on the device.
int InputPanelHeight();
bool InputPanelUp();
// Raises or lowers the panel for the whole device; the previous state.
bool SetInputPanelUp(bool up);
// The top-level window that raised the panel (SHSipPreference), null when none is known: once
// it is gone, the screen program takes the panel down.
HWND InputPanelOwner();
void SetInputPanelOwner(HWND owner);
// True while some process shows the busy cursor (SetCursor(LoadCursor(NULL, IDC_WAIT))).
bool BusyCursorShown();

}  // namespace qor::screen_link
