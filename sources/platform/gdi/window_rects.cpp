// Where windows are, from the device's shared window table, so any process can ask about any
// window. A child's rectangle is relative to its parent's client area; a top-level window's is
// on the screen. Device windows have no caption or border: the client area is the window less
// its scroll bars, the vertical one (WS_VSCROLL) at the right edge and the horizontal one
// (WS_HSCROLL) at the bottom, so the client area starts at the window's corner.
#include "gdi_objects.h"

#include <win/gdi.h>
#include <win/kernel.h>
#include <win/painting.h>
#include <win/system_info.h>
#include <win/window.h>
#include <win/window_creation.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <algorithm>
#include <cstdint>

namespace {

using qor::window_state::WindowState;

RECT ScreenRect() {
  const qor::gdi::ScreenNumbers s = qor::gdi::CurrentScreen();
  return RECT{0, 0, s.screenWidth, s.screenHeight};
}

bool IsDesktop(HWND hwnd) { return hwnd && hwnd == GetDesktopWindow(); }

using qor::window_state::ClientOrigin;

int ScrollBarWidth(const WindowState& w) { return (w.style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0; }
int ScrollBarHeight(const WindowState& w) { return (w.style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0; }

// Which bar a point of the window (window coordinates) is on. Where the two bars meet, the
// corner square belongs to neither.
int HitTestBars(HWND hwnd, POINT p) {
  auto w = qor::window_state::Read(hwnd);
  if (!w) return HTCLIENT;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  int clientRight = width - ScrollBarWidth(*w), clientBottom = height - ScrollBarHeight(*w);
  if (p.x >= clientRight && p.x < width && p.y < clientBottom) return HTVSCROLL;
  if (p.y >= clientBottom && p.y < height && p.x < clientRight) return HTHSCROLL;
  return HTCLIENT;
}

// Packs what SetWindowPos needs for the owner of another process's window.
WPARAM PackPoint(int x, int y) { return static_cast<WPARAM>(static_cast<uint32_t>(x)) | (static_cast<WPARAM>(static_cast<uint32_t>(y)) << 32); }
LPARAM PackSize(int cx, int cy, UINT flags) {
  uint64_t v = (static_cast<uint64_t>(cx) & 0xFFFFFF) | ((static_cast<uint64_t>(cy) & 0xFFFFFF) << 24) |
               (static_cast<uint64_t>(flags & 0xFFFF) << 48);
  return static_cast<LPARAM>(v);
}

LRESULT OnPlaceRequest(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
  int x = static_cast<int32_t>(wParam & 0xFFFFFFFF), y = static_cast<int32_t>(wParam >> 32);
  uint64_t v = static_cast<uint64_t>(lParam);
  int cx = static_cast<int>(v & 0xFFFFFF), cy = static_cast<int>((v >> 24) & 0xFFFFFF);
  UINT flags = static_cast<UINT>((v >> 48) & 0xFFFF) | SWP_NOZORDER;
  return SetWindowPos(hwnd, nullptr, x, y, cx, cy, flags);
}

LRESULT OnZOrderRequest(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
  uint32_t v = static_cast<uint32_t>(wParam);
  // HWND_TOPMOST and HWND_NOTOPMOST travel as their low 32 bits; handles are below 2^31.
  HWND where = v >= 0xFFFFFFFEu ? reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<int32_t>(v)))
                                : reinterpret_cast<HWND>(static_cast<ULONG_PTR>(v));
  return SetWindowPos(hwnd, where, 0, 0, 0, 0, static_cast<UINT>(lParam) | SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT AskOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result);
  return static_cast<LRESULT>(result);
}

// Every window starts with the rectangle CreateWindowEx was given.
void RecordCreation(HWND hwnd, const CREATESTRUCTW& create) {
  qor::window_rects::SetInitialRect(hwnd, create.x, create.y, create.cx, create.cy);
}

struct Register {
  Register() {
    qor::window::AddCreationObserver(&RecordCreation);
    qor::window_state::SetInternalHandler(qor::window_state::kPlaceRequest, &OnPlaceRequest);
    qor::window_state::SetInternalHandler(qor::window_state::kZOrderRequest, &OnZOrderRequest);
    qor::window_state::SetNonClientHitTest(&HitTestBars);
  }
} registerHandlers;

}  // namespace

void qor::window_rects::SetInitialRect(HWND hwnd, int x, int y, int width, int height) {
  if (!hwnd) return;
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    RECT screen = ScreenRect();
    width = screen.right;
    height = screen.bottom;
  }
  qor::window_state::SetRect(hwnd, RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)});
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (IsDesktop(hwnd)) {
    *rect = ScreenRect();
    return TRUE;
  }
  auto w = qor::window_state::Read(hwnd);
  POINT origin;
  if (!w || !ClientOrigin(*w, &origin)) return FALSE;
  *rect = RECT{origin.x, origin.y, origin.x + (w->rect.right - w->rect.left), origin.y + (w->rect.bottom - w->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (IsDesktop(hwnd)) {
    *rect = ScreenRect();
    return TRUE;
  }
  auto w = qor::window_state::Read(hwnd);
  if (!w) return FALSE;
  int width = w->rect.right - w->rect.left - ScrollBarWidth(*w);
  int height = w->rect.bottom - w->rect.top - ScrollBarHeight(*w);
  *rect = RECT{0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  auto w = qor::window_state::Read(hwnd);
  if (!w || IsDesktop(hwnd)) return FALSE;
  if (!qor::window_state::IsLocal(hwnd)) {
    // Another process's window: its owner moves it, then stacks it.
    BOOL ok = TRUE;
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
      ok = AskOwner(hwnd, qor::window_state::kPlaceRequest, PackPoint(x, y), PackSize(width, height, flags)) ? TRUE : FALSE;
    if (!(flags & SWP_NOZORDER)) {
      WPARAM where = static_cast<WPARAM>(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(insertAfter)));
      ok = AskOwner(hwnd, qor::window_state::kZOrderRequest, where, flags & SWP_NOACTIVATE) && ok ? TRUE : FALSE;
    }
    return ok;
  }
  RECT old = w->rect;
  RECT now = old;
  if (!(flags & SWP_NOMOVE)) {
    now = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
  }
  if (!(flags & SWP_NOSIZE)) {
    now.right = now.left + (width > 0 ? width : 0);
    now.bottom = now.top + (height > 0 ? height : 0);
  }
  qor::window_state::SetRect(hwnd, now);
  if (!(flags & SWP_NOZORDER)) {
    qor::window_state::SetZOrder(hwnd, insertAfter);
    // Brought to the top of the ordinary band, a top-level window also becomes active.
    if (!(flags & SWP_NOACTIVATE) && !w->IsChild() && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) &&
        (w->style & WS_VISIBLE))
      SetForegroundWindow(hwnd);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = now.right - now.left != old.right - old.left || now.bottom - now.top != old.bottom - old.top;
  if (moved) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
  if (sized) {
    RECT client{0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
  // A resized window is drawn again whole; a moved child uncovers part of its parent.
  if ((sized || (moved && w->IsChild())) && !(flags & SWP_NOREDRAW)) {
    InvalidateRect(hwnd, nullptr, TRUE);
    if (w->IsChild()) {
      RECT both{std::min(old.left, now.left), std::min(old.top, now.top), std::max(old.right, now.right),
                std::max(old.bottom, now.bottom)};
      InvalidateRect(w->parent, &both, TRUE);
    }
  }
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !ClientOrigin(hwnd, &o)) return FALSE;
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !ClientOrigin(hwnd, &o)) return FALSE;
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if ((from && !ClientOrigin(from, &a)) || (to && !ClientOrigin(to, &b))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
