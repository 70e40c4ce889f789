// Pen and key input from the screen program to the thread that owns the window, in whatever
// process; hit-testing across the device's windows; the busy cursor.
#include "input_routing.h"

#include "local_windows.h"
#include "shared_counters.h"
#include "thread_queue.h"
#include "transport.h"
#include "window_lookup.h"

#include <win/controls.h>
#include <win/device_paths.h>
#include <win/screen_link.h>
#include <win/window_state.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace qor::window {
namespace {

using qor::window_state::WindowState;

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool ShownAndEnabled(const WindowState& w) {
  return (w.style & WS_VISIBLE) && !(w.style & WS_DISABLED) && !(w.exStyle & qor::window_state::kExStyleOutOfSight);
}

// The deepest visible window under a screen point and the screen position of its client origin.
// Disabled children, and children kept out of sight, are passed over (their parent gets the
// point); a disabled top-level window is still the answer, and takes no input.
std::optional<WindowState> HitTest(POINT p, POINT* origin) {
  auto all = qor::window_state::ReadAll();
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return qor::window_state::IsAbove(a, b); });
  const WindowState* hit = nullptr;
  for (const auto& w : all) {
    if (!w.IsChild() && (w.style & WS_VISIBLE) && Contains(w.rect, p)) {
      hit = &w;
      break;
    }
  }
  if (!hit) return std::nullopt;
  POINT at{hit->rect.left, hit->rect.top};
  for (int depth = 0; depth < 64; ++depth) {
    const WindowState* child = nullptr;
    POINT local{p.x - at.x, p.y - at.y};
    for (const auto& w : all) {
      if (w.IsChild() && w.parent == hit->hwnd && ShownAndEnabled(w) && Contains(w.rect, local)) {
        child = &w;
        break;  // `all` runs from the top down
      }
    }
    if (!child) break;
    at = POINT{at.x + child->rect.left, at.y + child->rect.top};
    hit = child;
  }
  *origin = at;
  return *hit;
}

bool QueueInput(const WindowState& target, const MSG& msg) {
  // Counted before it can be handled, so that it is never seen done before it was sent.
  CountInputSent();
  // The modifiers travel with the message: a key read late still has the Shift it was typed with.
  const uint32_t modifiers = HeldModifiers();
  bool queued = false;
  if (target.pid == getpid()) {
    auto queue = FindQueue(target.tid);
    queued = queue && queue->PostInput(msg, modifiers);
  } else {
    queued = RemoteInput(target.pid, target.tid, msg, modifiers);
  }
  if (!queued) CountInputDone(1);
  return queued;
}

HWND TopLevelOf(const WindowState& w) {
  std::optional<WindowState> at = w;
  for (int depth = 0; at && at->IsChild() && depth < 64; ++depth) at = qor::window_state::Read(at->parent);
  return at ? at->hwnd : nullptr;
}

bool IsMenuBarClass(const std::u16string& name) {
  const std::u16string_view wanted = WC_MENUBAR;
  return name.size() == wanted.size() &&
         std::equal(name.begin(), name.end(), wanted.begin(),
                    [](char16_t a, char16_t b) { return qor::device::FoldCase(a) == qor::device::FoldCase(b); });
}

bool IsPopupMenuClass(const std::u16string& name) { return name == u"#32768"; }

// The menu bar showing for the foreground window (made for it or for one of its children),
// the topmost when there are several.
std::optional<WindowState> MenuBarOf(const WindowState& foreground) {
  auto all = qor::window_state::ReadAll();
  std::optional<WindowState> best;
  for (const auto& w : all) {
    if (!(w.style & WS_VISIBLE) || !IsMenuBarClass(w.className)) continue;
    std::optional<WindowState> owner = w.IsChild() ? w : qor::window_state::Read(w.owner);
    if (!owner || TopLevelOf(*owner) != foreground.hwnd) continue;
    if (!best || qor::window_state::IsAbove(w, *best)) best = w;
  }
  return best;
}

}  // namespace

// The window that took the pen's press. A press and its lift are one tap, and the moves between
// them one drag: they belong to that window (the capture, when one is set, still comes first),
// wherever the pen goes meanwhile. When it has gone or been hidden or disabled before the lift (a
// menu that a press beside it closed), the rest of the press goes to no window: a lift whose
// press went elsewhere is no tap on the window that is now under the pen.
// The pen's moves and lift reach the pressed window in its terms as it stood at the press: what
// moves while the pen is down is the pen, not the window. A window that its own press moved (a
// button whose focus lowered the input panel, its page laid out again and scrolled) still takes
// a lift where the press was; in the terms of where it went, whether the lift hit it would hang
// on whether its thread had handled the press before the lift was routed.
// The screen program hands the pen over from more than one thread (its display and each control
// connection), so the press's state is read and changed under a lock of its own; no lock is held
// while a window's owner is asked for anything.
static std::mutex g_penLock;
static HWND g_pressedWindow = nullptr;
static POINT g_pressOrigin{0, 0};  // the screen position of the pressed window's client origin
static bool g_penPressed = false;

namespace {

// The pressed window, where it can still take the pen, with the screen position of its client
// origin.
std::optional<WindowState> PressedWindow(HWND hwnd, POINT* origin) {
  std::optional<WindowState> pressed = qor::window_state::Read(hwnd);
  if (!pressed || !ShownAndEnabled(*pressed) || !qor::window_state::ClientOrigin(hwnd, origin))
    return std::nullopt;
  return pressed;
}

}  // namespace

bool RoutePen(POINT p, qor::screen_link::PenAction action, DWORD time) {
  using qor::screen_link::PenAction;
  std::optional<WindowState> target;
  POINT origin{0, 0};
  HWND capture = ToHwnd(ReadSlot(SharedSlot::Capture));
  if (capture) {
    target = qor::window_state::Read(capture);
    if (target && !qor::window_state::ClientOrigin(capture, &origin)) target.reset();
    if (!target) CompareExchangeSlot(SharedSlot::Capture, FromHwnd(capture), 0);  // its owner is gone
  }
  bool pressed = false;
  HWND pressedWindow = nullptr;
  POINT pressOrigin{0, 0};
  {
    std::lock_guard<std::mutex> guard(g_penLock);
    pressed = g_penPressed;
    pressedWindow = g_pressedWindow;
    pressOrigin = g_pressOrigin;
    if (action != PenAction::Move) g_penPressed = false;
  }
  if (!target && pressed && action != PenAction::Down) {
    target = PressedWindow(pressedWindow, &origin);
    if (!target) {
      // The press's window is gone: the pen is up all the same, and no window takes the rest.
      if (action == PenAction::Up) SetKeyDown(0x01 /* VK_LBUTTON */, false);
      return true;
    }
  }
  if (!target) {
    target = HitTest(p, &origin);
    if (!target || (target->style & WS_DISABLED)) return false;
  }
  if (action == PenAction::Down) {
    std::lock_guard<std::mutex> guard(g_penLock);
    g_pressedWindow = target->hwnd;
    g_pressOrigin = origin;
    g_penPressed = true;
  } else if (pressed && target->hwnd == pressedWindow) {
    origin = pressOrigin;
  }
  SetKeyDown(0x01 /* VK_LBUTTON */, action != PenAction::Up);
  if (action == PenAction::Down) {
    // A window that must not take the activation (a drop-down list) leaves it where it is.
    HWND top = TopLevelOf(*target);
    auto topState = top ? qor::window_state::Read(top) : std::nullopt;
    if (topState && !(topState->exStyle & WS_EX_NOACTIVATE) && top != ToHwnd(FrontWindow()))
      ActivateWindow(top, WA_CLICKACTIVE);
  }
  int x = p.x - origin.x, y = p.y - origin.y;
  if (action == PenAction::Down && !capture && (target->style & (WS_VSCROLL | WS_HSCROLL))) {
    // On a scroll bar: the window's DefWindowProc follows the pen there (the moves and the lift
    // are this window's, above, even when they come before its thread has got round to
    // SetCapture and the drag leaves the window meanwhile).
    int hit = qor::window_state::HitTestNonClient(target->hwnd, POINT{x, y});
    if (hit != HTCLIENT) {
      MSG msg{target->hwnd, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
              MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)), time, p};
      return QueueInput(*target, msg);
    }
  }
  UINT message = action == PenAction::Down ? WM_LBUTTONDOWN : action == PenAction::Move ? WM_MOUSEMOVE : WM_LBUTTONUP;
  WPARAM keys = action == PenAction::Up ? 0 : MK_LBUTTON;
  MSG msg{target->hwnd, message, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)), time, p};
  return QueueInput(*target, msg);
}

bool RouteWheel(POINT p, int delta, DWORD time) {
  std::optional<WindowState> target = qor::window_state::Read(ToHwnd(ReadSlot(SharedSlot::Capture)));
  if (!target) {
    POINT origin{0, 0};
    target = HitTest(p, &origin);
    if (!target || (target->style & WS_DISABLED)) return false;
  }
  const int distance = std::clamp(delta, -0x7FFF, 0x7FFF);
  MSG msg{target->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(distance))),
          MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)), time, p};
  return QueueInput(*target, msg);
}

bool RouteKey(UINT vk, bool down, DWORD time, bool charactersApart) {
  // The key's state follows the keyboard whether or not a window takes the key: a release that
  // finds no window (the press closed it) must not leave the next press looking like a repeat.
  bool wasDown = IsKeyDown(vk);
  SetKeyDown(vk, down);
  auto foreground = qor::window_state::Read(ToHwnd(FrontWindow()));
  if (!foreground) return false;
  // lParam as the device makes it: repeat count 1, previous state in bit 30, transition in 31.
  LPARAM lParam = 1 | (wasDown ? (1 << 30) : 0) | (down ? 0 : (1u << 31)) | (charactersApart ? kCharactersApart : 0);
  MSG msg{nullptr, static_cast<UINT>(down ? WM_KEYDOWN : WM_KEYUP), vk, lParam, time, {0, 0}};
  // An open pop-up menu holds the pen and takes the keys too, whatever program is in front (the
  // shell's Start menu over a program); the soft keys close it.
  if (auto menu = qor::window_state::Read(ToHwnd(ReadSlot(SharedSlot::Capture)))) {
    if (IsPopupMenuClass(menu->className)) {
      msg.hwnd = menu->hwnd;
      return QueueInput(*menu, msg);
    }
  }
  // The soft keys press the buttons of the foreground window's menu bar when it has one.
  if (vk == VK_F1 || vk == VK_F2) {
    if (auto bar = MenuBarOf(*foreground)) {
      msg.hwnd = bar->hwnd;
      return QueueInput(*bar, msg);
    }
  }
  return QueueInput(*foreground, msg);
}

bool RouteHelp(DWORD time, HWND target) {
  if (!target) target = ToHwnd(FrontWindow());
  auto foreground = qor::window_state::Read(target);
  if (!foreground || foreground->IsChild()) return false;
  // The record WM_HELP points to is made by the thread that takes it, in its own memory.
  MSG msg{nullptr, WM_HELP, 0, 0, time, {0, 0}};
  return QueueInput(*foreground, msg);
}

bool RouteCharacter(char16_t character, DWORD time) {
  auto foreground = qor::window_state::Read(ToHwnd(FrontWindow()));
  if (!foreground || character == 0) return false;
  MSG msg{nullptr, WM_CHAR, character, 1, time, {0, 0}};
  return QueueInput(*foreground, msg);
}

bool BusyCursorShown() {
  uint32_t pid = ReadSlot(SharedSlot::BusyCursorProcess);
  if (!pid) return false;
  if (static_cast<pid_t>(pid) != getpid() && kill(static_cast<pid_t>(pid), 0) != 0) {
    CompareExchangeSlot(SharedSlot::BusyCursorProcess, pid, 0);  // it ended showing it
    return false;
  }
  return true;
}

}  // namespace qor::window

using namespace qor::window;

HWND WindowFromPoint(POINT point) {
  POINT origin;
  auto hit = HitTest(point, &origin);
  return hit ? hit->hwnd : nullptr;
}

SHORT GetAsyncKeyState(int vk) {
  return IsKeyDown(static_cast<unsigned>(vk)) ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int vk) {
  const unsigned key = static_cast<unsigned>(vk);
  if (IsModifier(key)) {
    ThreadQueue& queue = CurrentQueue();
    std::lock_guard<std::mutex> guard(queue.lock);
    if (queue.inputRead) return ModifierIn(queue.modifiersRead, key) ? static_cast<SHORT>(0x8000) : 0;
  }
  return GetAsyncKeyState(vk);
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  // The device's own cursors only; each is a fixed handle value.
  if (instance || !IS_INTRESOURCE(name)) return nullptr;
  return reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(0x7FFF0000u | reinterpret_cast<ULONG_PTR>(name)));
}

HCURSOR SetCursor(HCURSOR cursor) {
  static const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  static const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  bool busy = cursor == wait;
  uint32_t self = static_cast<uint32_t>(getpid());
  uint32_t before = busy ? ExchangeSlot(SharedSlot::BusyCursorProcess, self)
                         : (CompareExchangeSlot(SharedSlot::BusyCursorProcess, self, 0) ? self : 0);
  BumpScreenSequence();
  return before == self ? wait : arrow;
}
