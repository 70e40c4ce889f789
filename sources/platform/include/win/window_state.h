// What the device's processes share about every window (the shared window table), for the
// platform's own areas: the drawing area keeps rectangles and z-order there, the screen link
// reads it. Programs use the Win32 functions instead.
#pragma once

#include <win/window.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::window_state {

struct WindowState {
  HWND hwnd = nullptr;
  int32_t pid = 0;
  DWORD tid = 0;
  HWND parent = nullptr;  // WS_CHILD windows
  HWND owner = nullptr;   // top-level windows
  DWORD style = 0;
  DWORD exStyle = 0;
  uint64_t z = 0;  // larger is nearer the top within its band (WS_EX_TOPMOST or not)
  RECT rect{0, 0, 0, 0};  // in the parent's client coordinates; the screen's for top-level windows
  DWORD fullScreen = 0;   // SHFS_HIDE* flags in force
  std::u16string className;
  std::u16string title;

  bool IsChild() const { return (style & WS_CHILD) != 0; }
  bool IsTopmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
};

// A shown child that the window holding it keeps out of sight, as that window's edge would cut
// it (a scrolled dialog: see the dialog manager). It keeps WS_VISIBLE, so that its program still
// lays it out and counts it as shown, but it draws nothing and the pen passes it by until the mark
// is cleared. Carried in the extended style, which every process of the device reads.
inline constexpr DWORD kExStyleOutOfSight = 0x00800000;

std::optional<WindowState> Read(HWND hwnd);
// Every live window of the device, in no particular order.
std::vector<WindowState> ReadAll();
// The child windows of a window of this process (children live in their parent's process), in
// the order they were made, without reading the shared table.
std::vector<WindowState> LocalChildren(HWND parent);
// The visible child windows of a window of this process (children live in their parent's
// process), without reading the shared table.
std::vector<WindowState> VisibleLocalChildren(HWND parent);
// Orders windows as they are stacked: topmost band above the rest, larger stamp above smaller.
bool IsAbove(const WindowState& a, const WindowState& b);
// Screen position of a window's client origin (device windows have no frame: the top-left
// corner); the desktop window's is (0, 0).
bool ClientOrigin(HWND hwnd, POINT* origin);
// The same for a window already read: its parents only are read.
bool ClientOrigin(const WindowState& window, POINT* origin);
// True when the window belongs to this process (only its owner changes a window's state).
bool IsLocal(HWND hwnd);

// Changes of a window of this process, published to the device at once; false for a window of
// another process or none. Each bumps the screen's change counter when it changes anything.
bool SetRect(HWND hwnd, const RECT& rect);
// `where`: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or a sibling to go below.
bool SetZOrder(HWND hwnd, HWND where);
bool SetFullScreenFlags(HWND hwnd, DWORD hiddenFlags);

// Update regions of windows of this process, in client coordinates, kept as their bounding
// rectangle. Adding makes the owning thread's queue offer WM_PAINT when it has nothing else.
bool AddUpdate(HWND hwnd, const RECT& rect, bool erase);
// Validates `rect` (null: all of it); a part inside the region leaves the region as it is.
bool Validate(HWND hwnd, const RECT* rect);
// The region without changing it; false when the window has none (or is not this process's).
bool PeekUpdate(HWND hwnd, RECT* rect, bool* erase);
// The region, validated: what BeginPaint paints.
bool TakeUpdate(HWND hwnd, RECT* rect, bool* erase);
bool SetRedraw(HWND hwnd, bool redraw);

// Messages the platform sends itself across processes to ask a window's owner to change it. The
// owner handles them before the window procedure sees them. Handlers run on the owning thread.
inline constexpr UINT kFirstInternalMessage = 0x03E0;
inline constexpr UINT kActivateRequest = 0x03E0;   // wParam: WA_ACTIVE or WA_CLICKACTIVE
inline constexpr UINT kEnableRequest = 0x03E1;     // wParam: enable
inline constexpr UINT kZOrderRequest = 0x03E2;     // wParam: where (as SetZOrder), lParam: SWP_* flags
inline constexpr UINT kPlaceRequest = 0x03E3;      // wParam: x | y << 32, lParam: cx | cy << 24 | flags << 48
inline constexpr UINT kInvalidateRequest = 0x03E4; // wParam: left | top << 16 | right << 32 | bottom << 48 (or all 0xFFFF: whole), lParam: erase
inline constexpr UINT kShowRequest = 0x03E5;       // wParam: SW_* command
inline constexpr UINT kLastInternalMessage = 0x03EF;
using InternalHandler = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void SetInternalHandler(UINT message, InternalHandler handler);
// DefWindowProc's answer to WM_ERASEBKGND or WM_PAINT, provided by the drawing area, or to
// WM_NCLBUTTONDOWN, provided by the controls area (the scroll bars).
void SetDefaultHook(UINT message, InternalHandler handler);
// What of a window lies under a point of its window rectangle (HTCLIENT, HTVSCROLL,
// HTHSCROLL), provided by the drawing area, which knows the sizes of the scroll bars.
using NonClientHitTest = int (*)(HWND hwnd, POINT windowPoint);
void SetNonClientHitTest(NonClientHitTest test);
int HitTestNonClient(HWND hwnd, POINT windowPoint);
// The class background brush of a window of this process.
HBRUSH ClassBackground(HWND hwnd);

}  // namespace qor::window_state
