// Window rectangles of this process's windows. A child's rectangle is relative to its parent's
// client area; windows have no frame, so the client area is the window.
#include <win/system_info.h>
#include <win/window.h>
#include <win/window_creation.h>
#include <win/window_rects.h>

#include <atomic>
#include <mutex>
#include <vector>
#include <unordered_map>

namespace {

struct Rects {
  std::mutex lock;
  std::unordered_map<ULONG_PTR, RECT> byWindow;
};

Rects& Table() {
  static Rects* rects = new Rects;
  return *rects;
}

ULONG_PTR Key(HWND hwnd) { return reinterpret_cast<ULONG_PTR>(hwnd); }

bool IsChild(HWND hwnd) { return (static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & WS_CHILD) != 0; }

// The rectangle in the parent's client coordinates (the screen for a top-level window).
RECT LocalRect(HWND hwnd) {
  Rects& t = Table();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.byWindow.find(Key(hwnd));
    if (it != t.byWindow.end()) return it->second;
  }
  if (IsChild(hwnd)) return RECT{0, 0, 0, 0};
  auto s = qor::device_settings::Current();
  return RECT{0, 0, s.screenWidth, s.screenHeight};
}

// Screen position of a window's client origin.
POINT ClientOrigin(HWND hwnd) {
  POINT p{0, 0};
  for (HWND w = hwnd; w; w = IsChild(w) ? GetParent(w) : nullptr) {
    RECT r = LocalRect(w);
    p.x += r.left;
    p.y += r.top;
  }
  return p;
}

void Forget(const std::vector<ULONG_PTR>& gone) {
  Rects& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (ULONG_PTR k : gone) t.byWindow.erase(k);
}

// Drops the rectangles of windows that no longer exist, now and then, so the table does not grow
// with every window a long-running program makes.
void Prune() {
  static std::atomic<unsigned> calls{0};
  if (++calls % 256) return;
  std::vector<ULONG_PTR> keys, gone;
  {
    Rects& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (auto& [k, r] : t.byWindow) keys.push_back(k);
  }
  for (ULONG_PTR k : keys)
    if (!IsWindow(reinterpret_cast<HWND>(k))) gone.push_back(k);
  Forget(gone);
}

// Every window starts with the rectangle CreateWindowEx was given.
void RecordCreation(HWND hwnd, const CREATESTRUCTW& create) {
  qor::window_rects::SetInitialRect(hwnd, create.x, create.y, create.cx, create.cy);
}

struct ObserveCreation {
  ObserveCreation() { qor::window::AddCreationObserver(&RecordCreation); }
} observeCreation;

}  // namespace

void qor::window_rects::SetInitialRect(HWND hwnd, int x, int y, int width, int height) {
  if (!hwnd) return;
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    auto s = qor::device_settings::Current();
    width = s.screenWidth;
    height = s.screenHeight;
  }
  Prune();
  Rects& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  t.byWindow[Key(hwnd)] = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect || !IsWindow(hwnd)) return FALSE;
  RECT local = LocalRect(hwnd);
  POINT origin = ClientOrigin(hwnd);
  *rect = RECT{origin.x, origin.y, origin.x + (local.right - local.left), origin.y + (local.bottom - local.top)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect || !IsWindow(hwnd)) return FALSE;
  RECT local = LocalRect(hwnd);
  *rect = RECT{0, 0, local.right - local.left, local.bottom - local.top};
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND /*insertAfter*/, int x, int y, int width, int height, UINT flags) {
  if (!IsWindow(hwnd)) return FALSE;
  RECT old = LocalRect(hwnd);
  RECT now = old;
  if (!(flags & SWP_NOMOVE)) {
    now.right = x + (old.right - old.left);
    now.bottom = y + (old.bottom - old.top);
    now.left = x;
    now.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    now.right = now.left + (width > 0 ? width : 0);
    now.bottom = now.top + (height > 0 ? height : 0);
  }
  {
    Rects& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    t.byWindow[Key(hwnd)] = now;
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (now.left != old.left || now.top != old.top)
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
  if (now.right - now.left != old.right - old.left || now.bottom - now.top != old.bottom - old.top)
    SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(now.right - now.left, now.bottom - now.top));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL /*repaint*/) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point || !IsWindow(hwnd)) return FALSE;
  POINT o = ClientOrigin(hwnd);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point || !IsWindow(hwnd)) return FALSE;
  POINT o = ClientOrigin(hwnd);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a = from ? ClientOrigin(from) : POINT{0, 0};
  POINT b = to ? ClientOrigin(to) : POINT{0, 0};
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}
