// Where windows are: positions and sizes, and moving them.
//
// A child window's rectangle is kept in its parent's client coordinates; a top-level window's
// in screen coordinates. Windows have no caption or border here: the client area is the whole
// window less its scroll bars (WS_VSCROLL at the right, WS_HSCROLL at the bottom). A window whose rectangle was never set reports the full screen when top-level and an
// empty rectangle at the parent's corner when a child.
#pragma once

#include <win/types.h>

#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u
#define SWP_NOOWNERZORDER 0x0200u

BOOL GetWindowRect(HWND hwnd, LPRECT rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, LPRECT rect);  // {0, 0, width, height}
// Moving or sizing sends WM_MOVE and WM_SIZE to the window when they change.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// Maps points from one window's client coordinates to another's (null: the screen).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

// Several moves at once: collected, then done in order by EndDeferWindowPos. A failed
// DeferWindowPos ends the batch (its handle is freed) and returns null.
struct DeferredPositions;
typedef DeferredPositions* HDWP;
HDWP BeginDeferWindowPos(int expected);
HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL EndDeferWindowPos(HDWP batch);

namespace qor::window_rects {

// Records a window's first rectangle (as CreateWindowEx was given it) without sending messages.
void SetInitialRect(HWND hwnd, int x, int y, int width, int height);

// Draws a window's scroll bars; BeginPaint calls it for windows that have them. Provided by
// the controls area.
using NonClientPainter = void (*)(HWND hwnd);
void SetNonClientPainter(NonClientPainter painter);

}  // namespace qor::window_rects
