// The shared window table as the platform's other areas see it.
#include <win/window_state.h>

#include "local_windows.h"
#include "shared_counters.h"
#include "window_lookup.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>

namespace qor::window_state {
namespace {

using qor::window::FromHwnd;
using qor::window::ToHwnd;

// Handle numbers become HWNDs; the rect keeps the record's coordinates, so a child's is relative
// to its parent's client area.
WindowState FromRecord(const qor::window::WindowRecord& r) {
  WindowState s;
  s.hwnd = ToHwnd(r.hwnd);
  s.pid = r.pid;
  s.tid = r.tid;
  s.parent = ToHwnd(r.parent);
  s.owner = ToHwnd(r.owner);
  s.style = r.style;
  s.exStyle = r.exStyle;
  s.z = r.z;
  s.rect = RECT{r.left, r.top, r.right, r.bottom};
  s.fullScreen = r.fullScreen;
  s.className = r.className;
  s.title = r.title;
  return s;
}

// Applies `change` to the record of a window of this process; publishes and counts a screen
// change when it returns true.
template <class Change>
bool ChangeLocal(HWND hwnd, Change change) {
  // The window is found before LocalLock is taken, and the record is published and the sequence
  // bumped only after the lock is released.
  auto window = qor::window::FindLocalWindow(hwnd);
  if (!window) return false;
  bool changed;
  {
    std::lock_guard<std::mutex> guard(qor::window::LocalLock());
    changed = change(window->record);
  }
  if (changed) {
    qor::window::PublishLocalRecord(FromHwnd(hwnd));
    qor::window::BumpScreenSequence();
  }
  // True means only that the window is this process's; an unchanged record still returns true.
  return true;
}

// One slot per message from kFirstInternalMessage to kLastInternalMessage, all null until set;
// atomic, so setting one and reading it from different threads needs no lock.
std::array<std::atomic<InternalHandler>, kLastInternalMessage - kFirstInternalMessage + 1>& Handlers() {
  static std::array<std::atomic<InternalHandler>, kLastInternalMessage - kFirstInternalMessage + 1> handlers{};
  return handlers;
}

}  // namespace

std::optional<WindowState> Read(HWND hwnd) {
  auto record = qor::window::LookupWindow(hwnd);
  if (!record) return std::nullopt;
  return FromRecord(*record);
}

std::vector<WindowState> ReadAll() {
  std::vector<WindowState> all;
  for (const auto& r : qor::window::ReadAllWindowRecords()) {
    // This process's own windows answer from their current state, not from the last write.
    if (r.pid == getpid()) {
      // A window of this process that LookupWindow no longer finds is left out.
      if (auto local = qor::window::LookupWindow(ToHwnd(r.hwnd))) all.push_back(FromRecord(*local));
      continue;
    }
    all.push_back(FromRecord(r));
  }
  return all;
}

std::vector<WindowState> LocalChildren(HWND parent) {
  std::vector<WindowState> children;
  // Of the windows LocalDependents gives, only WS_CHILD windows with this parent that are not
  // being destroyed are kept, LocalLock held for each one's read.
  for (const auto& window : qor::window::LocalDependents(FromHwnd(parent))) {
    std::lock_guard<std::mutex> guard(qor::window::LocalLock());
    const auto& r = window->record;
    if ((r.style & WS_CHILD) && r.parent == FromHwnd(parent) && !window->destroying) children.push_back(FromRecord(r));
  }
  // Ordered by handle number, not by z order, so the same set of children always comes back in the
  // same order.
  std::sort(children.begin(), children.end(),
            [](const WindowState& a, const WindowState& b) { return FromHwnd(a.hwnd) < FromHwnd(b.hwnd); });
  return children;
}

std::vector<WindowState> VisibleLocalChildren(HWND parent) {
  std::vector<WindowState> children = LocalChildren(parent);
  // Only the child's own WS_VISIBLE is tested, not its parent's.
  std::erase_if(children, [](const WindowState& child) { return !(child.style & WS_VISIBLE); });
  return children;
}

// Topmost band first, then larger z; equal stamps go by handle: two plain windows both at z 5 with
// handles 0x10 and 0x20 put 0x20 above.
bool IsAbove(const WindowState& a, const WindowState& b) {
  if (a.IsTopmost() != b.IsTopmost()) return a.IsTopmost();
  if (a.z != b.z) return a.z > b.z;
  return FromHwnd(a.hwnd) > FromHwnd(b.hwnd);
}

bool ClientOrigin(HWND hwnd, POINT* origin) {
  if (FromHwnd(hwnd) == qor::window::kDesktopWindow) {
    *origin = POINT{0, 0};
    return true;
  }
  auto w = Read(hwnd);
  return w && ClientOrigin(*w, origin);
}

// The rect's top-left plus each parent's top-left up to the first top-level one: a child at
// (10,20) in a top-level window at (100,50) gives (110,70). False, origin untouched, when a parent
// cannot be read or 64 parents are passed.
bool ClientOrigin(const WindowState& window, POINT* origin) {
  POINT at{window.rect.left, window.rect.top};
  if (!window.IsChild()) {
    *origin = at;
    return true;
  }
  auto w = Read(window.parent);
  for (int depth = 0; w && depth < 64; ++depth) {
    at.x += w->rect.left;
    at.y += w->rect.top;
    if (!w->IsChild()) {
      *origin = at;
      return true;
    }
    w = Read(w->parent);
  }
  return false;
}

bool IsLocal(HWND hwnd) { return qor::window::FindLocalWindow(hwnd) != nullptr; }

bool SetRect(HWND hwnd, const RECT& rect) {
  return ChangeLocal(hwnd, [&](qor::window::WindowRecord& r) {
    // An unchanged rect returns false, so nothing is published.
    if (r.left == rect.left && r.top == rect.top && r.right == rect.right && r.bottom == rect.bottom) return false;
    r.left = rect.left;
    r.top = rect.top;
    r.right = rect.right;
    r.bottom = rect.bottom;
    return true;
  });
}

namespace {

// A stamp that puts a window directly below `sibling`: halfway to the nearest of its siblings
// (same parent, same band) below it, or a gap below it when none is. Only when a place has been
// taken again and again and no stamp is left between the two does the window share the lower
// one's stamp (equal stamps go by handle).
uint64_t StampJustBelow(const WindowState& sibling, HWND moving) {
  std::optional<WindowState> next;
  for (const auto& w : ReadAll()) {
    // Only the sibling's band counts: same parent for children, same topmost bit for top-level
    // windows; the moving window and the sibling are skipped.
    if (w.hwnd == moving || w.hwnd == sibling.hwnd || w.IsChild() != sibling.IsChild()) continue;
    if (w.IsChild() ? w.parent != sibling.parent : w.IsTopmost() != sibling.IsTopmost()) continue;
    if (IsAbove(sibling, w) && (!next || IsAbove(w, *next))) next = w;
  }
  // None below: kZOrderGap under the sibling, floored at 0.
  if (!next) return sibling.z > qor::window::kZOrderGap ? sibling.z - qor::window::kZOrderGap : 0;
  // Midpoint: sibling at 100 and next at 40 give 70; at 41 and 40 the half is 0, so the window
  // shares 40.
  return next->z + (sibling.z > next->z ? (sibling.z - next->z) / 2 : 0);
}

}  // namespace

bool SetZOrder(HWND hwnd, HWND where) {
  uint64_t stamp = 0;
  uint32_t topmostBit = 0;  // 1: set WS_EX_TOPMOST, 2: clear it
  // HWND_BOTTOM takes a bottom stamp and leaves the topmost band; the other named places take a
  // new top stamp.
  if (where == HWND_BOTTOM) {
    stamp = qor::window::NextBottomStamp();
    topmostBit = 2;
  } else if (where == HWND_TOPMOST) {
    stamp = qor::window::NextZOrderStamp();
    topmostBit = 1;
  } else if (where == HWND_NOTOPMOST) {
    stamp = qor::window::NextZOrderStamp();
    topmostBit = 2;
  } else if (where == HWND_TOP) {
    stamp = qor::window::NextZOrderStamp();
  } else {
    // After another window: the stamp just below it, the topmost bit left as it is; false when
    // that window cannot be read.
    auto sibling = Read(where);
    if (!sibling) return false;
    stamp = StampJustBelow(*sibling, hwnd);
  }
  // The stamp is computed before any lock is taken; always counted as a change, so it is published
  // even at the same stamp.
  return ChangeLocal(hwnd, [&](qor::window::WindowRecord& r) {
    r.z = stamp;
    if (topmostBit == 1) r.exStyle |= WS_EX_TOPMOST;
    if (topmostBit == 2) r.exStyle &= ~static_cast<uint32_t>(WS_EX_TOPMOST);
    return true;
  });
}

bool SetFullScreenFlags(HWND hwnd, DWORD hiddenFlags) {
  return ChangeLocal(hwnd, [&](qor::window::WindowRecord& r) {
    if (r.fullScreen == hiddenFlags) return false;
    r.fullScreen = hiddenFlags;
    return true;
  });
}

namespace {

bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

bool AddUpdate(HWND hwnd, const RECT& rect, bool erase) {
  auto window = qor::window::FindLocalWindow(hwnd);
  if (!window) return false;
  // An empty rect changes nothing but still reports the window as this process's.
  if (Empty(rect)) return true;
  std::shared_ptr<qor::window::ThreadQueue> queue;
  {
    std::lock_guard<std::mutex> guard(qor::window::LocalLock());
    RECT& u = window->update;
    if (Empty(u)) {
      u = rect;
    } else {
      // The update area is one bounding rect, not a region: {0,0,10,10} then {20,20,30,30} give
      // {0,0,30,30}.
      u = RECT{std::min(u.left, rect.left), std::min(u.top, rect.top), std::max(u.right, rect.right),
               std::max(u.bottom, rect.bottom)};
    }
    // Erase stays asked for until Validate or TakeUpdate clears it.
    window->eraseBackground = window->eraseBackground || erase;
    queue = window->queue.lock();
  }
  // No queue left: the area is kept, but no thread is told.
  if (!queue) return true;
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    auto& list = queue->needsPaint;
    // Listed once however often it is invalidated; the queue lock is taken only after LocalLock is
    // released, and Wake runs after both are.
    if (std::find(list.begin(), list.end(), hwnd) == list.end()) list.push_back(hwnd);
    queue->arrived |= QS_PAINT;
  }
  queue->Wake();
  return true;
}

bool Validate(HWND hwnd, const RECT* rect) {
  auto window = qor::window::FindLocalWindow(hwnd);
  if (!window) return false;
  std::lock_guard<std::mutex> guard(qor::window::LocalLock());
  RECT& u = window->update;
  // Only a null rect or one covering the whole update rect clears it; {0,0,5,5} against an update
  // of {0,0,10,10} leaves all of it.
  if (!rect || (rect->left <= u.left && rect->top <= u.top && rect->right >= u.right && rect->bottom >= u.bottom)) {
    u = RECT{0, 0, 0, 0};
    window->eraseBackground = false;
  }
  return true;
}

bool PeekUpdate(HWND hwnd, RECT* rect, bool* erase) {
  auto window = qor::window::FindLocalWindow(hwnd);
  if (!window) return false;
  std::lock_guard<std::mutex> guard(qor::window::LocalLock());
  if (rect) *rect = window->update;
  if (erase) *erase = window->eraseBackground;
  return !Empty(window->update);
}

// As PeekUpdate, then clears the area and the erase flag; true when there was an area to take.
bool TakeUpdate(HWND hwnd, RECT* rect, bool* erase) {
  auto window = qor::window::FindLocalWindow(hwnd);
  if (!window) return false;
  std::lock_guard<std::mutex> guard(qor::window::LocalLock());
  if (rect) *rect = window->update;
  if (erase) *erase = window->eraseBackground;
  bool had = !Empty(window->update);
  window->update = RECT{0, 0, 0, 0};
  window->eraseBackground = false;
  return had;
}

bool SetRedraw(HWND hwnd, bool redraw) {
  auto window = qor::window::FindLocalWindow(hwnd);
  if (!window) return false;
  // Copied out under LocalLock and passed to AddUpdate only after the lock is released, since
  // AddUpdate takes it again.
  RECT update;
  {
    std::lock_guard<std::mutex> guard(qor::window::LocalLock());
    window->redraw = redraw;
    update = window->update;
  }
  // What was invalidated meanwhile is painted now.
  if (redraw && !Empty(update)) AddUpdate(hwnd, update, false);
  return true;
}

namespace {
// Each is null until set and loaded at each call, so a hook set later applies from the next
// message on.
std::atomic<InternalHandler> g_eraseHook{nullptr};
std::atomic<InternalHandler> g_paintHook{nullptr};
std::atomic<InternalHandler> g_nonClientPenHook{nullptr};
std::atomic<NonClientHitTest> g_nonClientHitTest{nullptr};
}  // namespace

// Only these three messages have a hook; any other is ignored.
void SetDefaultHook(UINT message, InternalHandler handler) {
  if (message == WM_ERASEBKGND) g_eraseHook.store(handler);
  if (message == WM_PAINT) g_paintHook.store(handler);
  if (message == WM_NCLBUTTONDOWN) g_nonClientPenHook.store(handler);
}

void SetNonClientHitTest(NonClientHitTest test) { g_nonClientHitTest.store(test); }

int HitTestNonClient(HWND hwnd, POINT windowPoint) {
  NonClientHitTest test = g_nonClientHitTest.load();
  // With no test set, every point is in the client area.
  return test ? test(hwnd, windowPoint) : HTCLIENT;
}

HBRUSH ClassBackground(HWND hwnd) {
  auto window = qor::window::FindLocalWindow(hwnd);
  if (!window) return nullptr;
  std::lock_guard<std::mutex> guard(qor::window::LocalLock());
  return window->windowClass ? window->windowClass->background : nullptr;
}

void SetInternalHandler(UINT message, InternalHandler handler) {
  // Out-of-range messages are ignored; kFirstInternalMessage goes to slot 0.
  if (message < kFirstInternalMessage || message > kLastInternalMessage) return;
  Handlers()[message - kFirstInternalMessage].store(handler);
}

}  // namespace qor::window_state

namespace qor::window {

bool StackAt(HWND hwnd, uint64_t stamp) {
  // Always counted as a change, so published and the screen told even at the same stamp.
  return qor::window_state::ChangeLocal(hwnd, [&](WindowRecord& r) {
    r.z = stamp;
    return true;
  });
}

bool CallDefaultHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  using namespace qor::window_state;
  InternalHandler hook = message == WM_ERASEBKGND      ? g_eraseHook.load()
                         : message == WM_PAINT         ? g_paintHook.load()
                         : message == WM_NCLBUTTONDOWN ? g_nonClientPenHook.load()
                                                       : nullptr;
  // False when no hook is set for this message, result left unwritten.
  if (!hook) return false;
  *result = hook(hwnd, message, wParam, lParam);
  return true;
}

// Used by DeliverToWindow: the platform's own requests never reach window procedures.
bool HandleInternalMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  using namespace qor::window_state;
  // Any message in the range is taken here, answered 0 when no handler is set.
  if (message < kFirstInternalMessage || message > kLastInternalMessage) return false;
  InternalHandler handler = Handlers()[message - kFirstInternalMessage].load();
  *result = handler ? handler(hwnd, message, wParam, lParam) : 0;
  return true;
}

}  // namespace qor::window
