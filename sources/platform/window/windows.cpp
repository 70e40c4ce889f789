// Creating and destroying windows, and the properties every window has.
#include "hot_keys.h"
#include "input_routing.h"
#include "local_windows.h"
#include "shared_counters.h"
#include "window_lookup.h"

#include <win/kernel.h>
#include <win/window_creation.h>
#include <win/window_geometry.h>
#include <win/window_state.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qor::window {
namespace {

// Window-geometry change counter. Every local create, retire or record publish adds one;
// GeometryGeneration() reads it, so a reader holding an older value knows a window may have moved
// or changed.
std::atomic<uint64_t> g_geometryGeneration{1};

}  // namespace

void BumpGeometryGeneration() { g_geometryGeneration.fetch_add(1); }

// Checked in order: the desktop pseudo-window, then this process's table under LocalLock, then the
// shared record store.
std::optional<WindowRecord> LookupWindow(HWND hwnd) {
  uint32_t value = FromHwnd(hwnd);
  if (value == 0 || hwnd == HWND_BROADCAST) return std::nullopt;
  if (value == kDesktopWindow) {
    // The desktop has no stored record: a visible stand-alone record is built on each call.
    WindowRecord desktop;
    desktop.hwnd = kDesktopWindow;
    desktop.style = WS_VISIBLE;
    return desktop;
  }
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    if (auto window = FindLocalWindowLocked(value)) return window->record;
  }
  // Not in the local table: the shared record may belong to another process.
  auto record = ReadWindowRecord(value);
  // A record naming this process but unknown here was left by a thread that ended.
  if (record && record->pid == getpid()) return std::nullopt;
  return record;
}

void PublishLocalRecord(uint32_t hwnd) {
  // The copy is taken and written under one lock: a window retired meanwhile is not written
  // back, and a later change is never overwritten by this older copy.
  std::lock_guard<std::mutex> publishing(RecordLock());
  // Copied out so the write below runs without LocalLock held; only RecordLock spans the copy and
  // the write.
  WindowRecord copy;
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    auto window = FindLocalWindowLocked(hwnd);
    // Already retired or never local: nothing is published and the generation is not bumped.
    if (!window) return;
    copy = window->record;
  }
  // Every change to a record of this process is published: drawing that kept the old place of
  // a window learns here that it may have moved.
  BumpGeometryGeneration();
  WriteWindowRecord(copy);
}

namespace {

// Calls a window's procedure on the calling thread, or sends across threads and processes.
LRESULT Call(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Every window message this file sends itself goes through here, so creation, show and
  // invalidation messages reach a procedure in another thread or process the same way.
  return SendMessageW(hwnd, message, wParam, lParam);
}

// A window that goes away or out of sight is no longer foreground, active, focus or capture.
// `couldBeInFront`: until now it was on the screen as a window that can take the front.
void DropDeviceSlots(HWND hwnd, bool couldBeInFront) {
  // When LeaveFront reports true, the foreground is taken from this window and passed to the next
  // candidate.
  if (LeaveFront(FromHwnd(hwnd))) {
    BringNextForward(hwnd);
  } else if (couldBeInFront && !GetForegroundWindow()) {
    // Nothing in front: the window chosen to come forward when the last one went may be this
    // one, going before its turn came (a panel closing after its program). The front passes on
    // from here, or it stays empty and no key reaches anyone.
    BringNextForward(hwnd);
  }
  // Capture is cleared only if it still names this window; a capture taken by another window
  // stays.
  CompareExchangeSlot(SharedSlot::Capture, FromHwnd(hwnd), 0);
  // The calling thread's queue: DestroyWindow runs only on the owning thread, so this is the
  // window's own queue there.
  ThreadQueue& queue = CurrentQueue();
  std::lock_guard<std::mutex> guard(queue.lock);
  if (queue.active == hwnd) queue.active = nullptr;
  if (queue.focus == hwnd) queue.focus = nullptr;
}

void KillTimersOf(HWND hwnd, ThreadQueue& queue) {
  std::lock_guard<std::mutex> guard(queue.lock);
  auto& timers = queue.timers;
  // Erase-remove drops every timer of this window in one pass, keeping the order of the rest.
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
               timers.end());
}

// A rectangle as the invalidation request carries it: four 16-bit coordinates.
WPARAM PackedRect(const RECT& r) {
  // Each coordinate is clamped to 16 bits, then shifted into its quarter. For example, left -40000
  // clamps to -32768, which fills bits 0-15 with 0x8000, and bottom 70000 clamps to 32767.
  auto part = [](LONG v, int shift) { return static_cast<WPARAM>(static_cast<uint16_t>(std::clamp<LONG>(v, -32768, 32767))) << shift; };
  return part(r.left, 0) | part(r.top, 16) | part(r.right, 32) | part(r.bottom, 48);
}

// Runs in the owning process when ShowWindow in another process sends kShowRequest; wParam carries
// the SW_ command.
LRESULT OnShowRequest(HWND hwnd, UINT, WPARAM wParam, LPARAM) {
  return ShowWindow(hwnd, static_cast<int>(wParam));
}

// A file-scope object whose constructor registers the show handler during static initialisation,
// before any window exists.
struct RegisterHandlers {
  RegisterHandlers() { qor::window_state::SetInternalHandler(qor::window_state::kShowRequest, &OnShowRequest); }
} registerHandlers;

}  // namespace
}  // namespace qor::window

using namespace qor::window;

uint64_t qor::window_state::GeometryGeneration() { return g_geometryGeneration.load(); }

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  // Class atoms (integer resources) are not looked up; only named classes can make windows.
  if (!className || IS_INTRESOURCE(className)) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  if ((style & WS_CHILD) && !parent) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The parent may live in another process, since LookupWindow also reads shared records.
  if (parent && !LookupWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto queue = CurrentQueuePtr();
  auto window = std::make_shared<LocalWindow>();
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    window->windowClass = FindClassLocked(className);
  }
  if (!window->windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return nullptr;
  }
  // A zero handle means no handle could be had, reported as out of memory.
  uint32_t hwnd = NextWindowHandle();
  uint64_t z = NextZOrderStamp();
  if (!hwnd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  WindowRecord& r = window->record;
  r.hwnd = hwnd;
  r.pid = getpid();
  r.tid = CurrentThreadId();
  r.processStart = OwnProcessStartTime();
  // For a child, `parent` is its parent; for any other window the same argument becomes its owner.
  if (style & WS_CHILD)
    r.parent = FromHwnd(parent);
  else
    r.owner = FromHwnd(parent);
  // Shown only once it is made, as the device does: WS_VISIBLE is applied after WM_CREATE.
  r.style = style & ~static_cast<uint32_t>(WS_VISIBLE);
  r.exStyle = exStyle;
  r.z = z;
  // The rectangle as given; the drawing area turns CW_USEDEFAULT into the screen's when loaded.
  if (x != CW_USEDEFAULT) {
    r.left = x;
    r.top = y;
  }
  if (width != CW_USEDEFAULT) {
    // A negative size becomes zero. For example, x 10 and width -5 give left 10 and right 10.
    // Without CW_USEDEFAULT for x, right and bottom are measured from the given x and y.
    r.right = r.left + std::max(width, 0);
    r.bottom = r.top + std::max(height, 0);
  }
  r.className = window->windowClass->name;
  if (windowName) r.title = windowName;
  window->queue = queue;
  window->proc = window->windowClass->proc;
  window->instance = instance;
  // The menu argument is a child's identifier; top-level windows keep id 0.
  window->id = (style & WS_CHILD) ? static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(menu)) : 0;
  // Extra bytes for Get/SetWindowLong offsets, sized by the class and zero-filled.
  window->extra.assign(static_cast<size_t>(window->windowClass->windowExtra), 0);
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    ++window->windowClass->windows;
  }
  // The window is made local before its shared record is written. If that write fails it is
  // removed again, and the generation is bumped once more so readers drop what they saw.
  AddLocalWindow(window);
  BumpGeometryGeneration();
  if (!WriteWindowRecord(r)) {
    RemoveLocalWindow(hwnd);
    BumpGeometryGeneration();
    SetLastError(ERROR_CANNOT_MAKE);
    return nullptr;
  }

  HWND handle = ToHwnd(hwnd);
  // Standard CREATESTRUCTW field order. Its style keeps WS_VISIBLE, though the record does not yet
  // have it.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  NotifyCreation(handle, cs);
  // WM_NCCREATE returning 0, or WM_CREATE returning -1, aborts creation, and the half-made window
  // is destroyed.
  if (!Call(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      Call(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(handle);
    SetLastError(ERROR_CANNOT_MAKE);
    return nullptr;
  }
  // The procedure may have destroyed the window during creation, and then no handle is returned.
  if (!IsWindow(handle)) return nullptr;
  // Children are shown without activation; a top-level window shown with SW_SHOW is also activated
  // by ShowWindow.
  if (style & WS_VISIBLE) ShowWindow(handle, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
  return handle;
}

BOOL DestroyWindow(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    // Only the owning thread destroys a window, and only once.
    if (window->record.tid != CurrentThreadId() || window->destroying) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Set under the lock, so a nested DestroyWindow from WM_DESTROY or a dependent's teardown gets
    // FALSE instead of a second teardown.
    window->destroying = true;
  }
  uint32_t value = FromHwnd(hwnd);
  bool wasVisible, isChild, mayComeForward;
  {
    // Other processes see it hidden at once, while it still answers during WM_DESTROY.
    std::lock_guard<std::mutex> guard(LocalLock());
    wasVisible = (window->record.style & WS_VISIBLE) != 0;
    isChild = (window->record.style & WS_CHILD) != 0;
    mayComeForward = !isChild && !(window->record.exStyle & WS_EX_NOACTIVATE);
    window->record.style &= ~static_cast<uint32_t>(WS_VISIBLE);
  }
  if (wasVisible) {
    PublishLocalRecord(value);
    BumpScreenSequence();
  }
  // Only a window that was visible and could be activated counts as one that may have been in
  // front.
  DropDeviceSlots(hwnd, wasVisible && mayComeForward);
  DeliverToWindow(hwnd, WM_DESTROY, 0, 0, nullptr);
  // Children and owned windows go with their window.
  auto dependents = LocalDependents(value);
  for (auto& dependent : dependents) DestroyWindow(ToHwnd(dependent->record.hwnd));
  KillTimersOf(hwnd, CurrentQueue());
  ForgetHotKeys(hwnd);
  DeliverToWindow(hwnd, WM_NCDESTROY, 0, 0, nullptr);
  // Retired last, so the window is still found while WM_DESTROY and WM_NCDESTROY run.
  RetireWindow(value);
  BumpGeometryGeneration();
  BumpScreenSequence();
  return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT hooked = 0;
  // A default hook that claims the message decides the result; none of the handling below runs.
  if (CallDefaultHook(hwnd, message, wParam, lParam, &hooked)) return hooked;
  switch (message) {
    case WM_NCCREATE:
      // TRUE lets creation continue; a subclass returning FALSE aborts it in CreateWindowExW.
      return TRUE;
    case WM_ACTIVATE:
      // Activation gives focus to the window itself unless it is minimized.
      if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) SetFocus(hwnd);
      return 0;
    case WM_PAINT:
      // A null rectangle validates the whole window, so WM_PAINT is not repeated.
      qor::window_state::Validate(hwnd, nullptr);
      return 0;
    case WM_SHOWWINDOW:
      return 0;
    case WM_SETREDRAW:
      qor::window_state::SetRedraw(hwnd, wParam != 0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      auto window = FindLocalWindow(hwnd);
      if (!window) return FALSE;
      {
        std::lock_guard<std::mutex> guard(LocalLock());
        auto* text = reinterpret_cast<const WCHAR*>(lParam);
        // A null text clears the title.
        window->record.title = text ? std::u16string(text) : std::u16string();
      }
      // Published so that GetWindowTextW in another process reads the new title from the shared
      // record.
      PublishLocalRecord(FromHwnd(hwnd));
      return TRUE;
    }
    case WM_GETTEXT: {
      auto window = FindLocalWindow(hwnd);
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (!window || !buffer || wParam == 0) return 0;
      std::lock_guard<std::mutex> guard(LocalLock());
      // wParam is the buffer size in characters, including the terminator. For example, a
      // 10-character title and wParam 4 copy 3 characters plus 0 and return 3.
      size_t n = std::min<size_t>(window->record.title.size(), wParam - 1);
      std::memcpy(buffer, window->record.title.data(), n * sizeof(WCHAR));
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      auto window = FindLocalWindow(hwnd);
      if (!window) return 0;
      std::lock_guard<std::mutex> guard(LocalLock());
      return static_cast<LRESULT>(window->record.title.size());
    }
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null procedure yields 0 without calling anything.
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hwnd) { return LookupWindow(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  auto record = LookupWindow(hwnd);
  // Climbs through parents while the window is a child. Any hidden level gives FALSE, and more
  // than 64 levels also gives FALSE. Owners are not followed.
  for (int depth = 0; record && depth < 64; ++depth) {
    if (!(record->style & WS_VISIBLE)) return FALSE;
    if (!(record->style & WS_CHILD) || !record->parent) return TRUE;
    record = LookupWindow(ToHwnd(record->parent));
  }
  return FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
  auto window = FindLocalWindow(hwnd);
  if (!window) {
    // Another process's window: its owner shows it.
    if (!IsWindow(hwnd)) return FALSE;
    // Stays 0 if the owner is hung or does not answer within 2000 ms, so the call then reports
    // FALSE.
    DWORD_PTR result = 0;
    SendMessageTimeoutW(hwnd, qor::window_state::kShowRequest, static_cast<WPARAM>(command), 0, SMTO_ABORTIFHUNG,
                        2000, &result);
    return static_cast<BOOL>(result);
  }
  // The device has no minimized windows to show: a minimized window is hidden and iconic.
  bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
  // SW_HIDE and the three minimize commands hide; every other command, SW_SHOWNA included, shows.
  bool show = command != SW_HIDE && !minimize;
  bool wasVisible, isChild, mayComeForward;
  RECT inParent;
  HWND parent;
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    auto& r = window->record;
    wasVisible = (r.style & WS_VISIBLE) != 0;
    isChild = (r.style & WS_CHILD) != 0;
    mayComeForward = !isChild && !(r.exStyle & WS_EX_NOACTIVATE);
    if (show)
      r.style = (r.style | WS_VISIBLE) & ~static_cast<uint32_t>(WS_MINIMIZE);
    else
      r.style &= ~static_cast<uint32_t>(WS_VISIBLE);
    if (minimize) r.style |= WS_MINIMIZE;
    // Taken under the lock, before any message can move the window: the area it left in its
    // parent.
    inParent = RECT{r.left, r.top, r.right, r.bottom};
    parent = ToHwnd(r.parent);
  }
  // Published even when visibility did not change, for example when only WS_MINIMIZE flipped.
  PublishLocalRecord(FromHwnd(hwnd));
  // WM_SHOWWINDOW and redrawing happen only on a real change of visibility.
  if (wasVisible != show) {
    BumpScreenSequence();
    Call(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (show) {
      // Drawn whole with its children, which drew nothing while it was hidden.
      Call(hwnd, qor::window_state::kInvalidateRequest, ~WPARAM{0}, TRUE);
    } else {
      DropDeviceSlots(hwnd, mayComeForward);
      // What it covered in its parent (siblings under it included) is drawn again.
      if (isChild && parent) Call(parent, qor::window_state::kInvalidateRequest, PackedRect(inParent), TRUE);
    }
  }
  // Only these commands activate, and only top-level windows, even if the window was already
  // visible. SW_SHOWNA and SW_SHOWNOACTIVATE never do.
  bool activates = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED || command == SW_RESTORE;
  if (show && activates && !isChild) ActivateWindow(hwnd, WA_ACTIVE);
  // The result is the visibility before the call, not whether the call succeeded.
  return wasVisible ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto record = LookupWindow(hwnd);
  return record && (record->style & WS_MINIMIZE) ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return ToHwnd(kDesktopWindow); }

namespace {

HWND ParentOf(const WindowRecord& record) {
  // Children report their parent, popups their owner, and other top-level windows none, even when
  // owned.
  if (record.style & WS_CHILD) return ToHwnd(record.parent);
  if (record.style & WS_POPUP) return ToHwnd(record.owner);
  return nullptr;
}

}  // namespace

HWND GetParent(HWND hwnd) {
  {
    // A window of this process is read in place rather than copied out with its strings.
    std::lock_guard<std::mutex> guard(LocalLock());
    if (const LocalWindow* window = PeekLocalWindowLocked(FromHwnd(hwnd))) return ParentOf(window->record);
  }
  auto record = LookupWindow(hwnd);
  return record ? ParentOf(*record) : nullptr;
}

// The thread id is returned, and the process id is stored only when asked for. An unknown window
// gives 0 for both.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  auto record = LookupWindow(hwnd);
  if (!record) {
    if (processId) *processId = 0;
    return 0;
  }
  if (processId) *processId = static_cast<DWORD>(record->pid);
  return record->tid;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount) {
  auto record = LookupWindow(hwnd);
  if (!record || !buffer || maxCount <= 0) return 0;
  // maxCount includes the terminator, so at most maxCount - 1 characters are copied.
  size_t n = std::min<size_t>(record->className.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, record->className.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!FindLocalWindow(hwnd)) return FALSE;  // another process's text is not ours to change
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  // A local window's text is asked of its procedure, which may override WM_GETTEXT; another
  // process's is read from its shared record.
  if (FindLocalWindow(hwnd))
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
  auto record = LookupWindow(hwnd);
  if (!record) {
    // An unknown window leaves an empty string rather than untouched bytes.
    buffer[0] = 0;
    return 0;
  }
  size_t n = std::min<size_t>(record->title.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(buffer, record->title.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hwnd) {
  if (FindLocalWindow(hwnd)) return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  auto record = LookupWindow(hwnd);
  return record ? static_cast<int>(record->title.size()) : 0;
}

namespace {

// The named GWLP_/GWL_ indices are negative in Win32, so they never clash with the byte offsets
// into the extra bytes handled below.
LONG_PTR LocalWindowLong(const LocalWindow& window, int index) {
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(window.proc);
    case GWLP_USERDATA:
      return window.userData;
    case GWLP_ID:
      return window.id;
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(window.instance);
    case GWLP_HWNDPARENT:
      return static_cast<LONG_PTR>(window.record.owner);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(window.record.style));
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(static_cast<LONG>(window.record.exStyle));
    default:
      break;
  }
  // An offset must fit a whole LONG_PTR. For example, with 16 extra bytes and an 8-byte LONG_PTR,
  // offset 8 reads bytes 8-15, while offset 9 gives 0.
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > window.extra.size()) return 0;
  LONG_PTR value;
  std::memcpy(&value, window.extra.data() + index, sizeof value);
  return value;
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    if (const LocalWindow* window = PeekLocalWindowLocked(FromHwnd(hwnd))) return LocalWindowLong(*window, index);
  }
  // Only the style and extended style of another process's window are in its shared record; every
  // other index gives 0.
  auto record = LookupWindow(hwnd);
  if (!record) return 0;
  if (index == GWL_STYLE) return static_cast<LONG_PTR>(static_cast<LONG>(record->style));
  if (index == GWL_EXSTYLE) return static_cast<LONG_PTR>(static_cast<LONG>(record->exStyle));
  return 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto window = FindLocalWindow(hwnd);
  // Windows of other processes are never changed; the result is 0.
  if (!window) return 0;
  LONG_PTR old = 0;
  bool publish = false;
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    switch (index) {
      case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(window->proc);
        // A zero procedure is refused, but the current one is still returned.
        if (value) window->proc = reinterpret_cast<WNDPROC>(value);
        return old;
      // Procedure, user data, id and instance live only in this process, so nothing is published
      // for them.
      case GWLP_USERDATA:
        old = window->userData;
        window->userData = value;
        return old;
      case GWLP_ID:
        old = window->id;
        window->id = value;
        return old;
      case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
      case GWLP_HWNDPARENT:
        old = static_cast<LONG_PTR>(window->record.owner);
        // Owner, style and extended style are in the shared record. They are published after the
        // guard ends, because PublishLocalRecord takes LocalLock itself.
        window->record.owner = static_cast<uint32_t>(value);
        publish = true;
        break;
      case GWL_STYLE:
        old = static_cast<LONG>(window->record.style);
        // The style is stored as given; no show, hide or frame messages follow.
        window->record.style = static_cast<uint32_t>(value);
        publish = true;
        break;
      case GWL_EXSTYLE:
        old = static_cast<LONG>(window->record.exStyle);
        window->record.exStyle = static_cast<uint32_t>(value);
        publish = true;
        break;
      default:
        if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > window->extra.size()) return 0;
        std::memcpy(&old, window->extra.data() + index, sizeof old);
        std::memcpy(window->extra.data() + index, &value, sizeof value);
        return old;
    }
  }
  if (publish) PublishLocalRecord(FromHwnd(hwnd));
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
  auto window = FindLocalWindow(hwnd);
  if (window && index >= 0) {
    std::lock_guard<std::mutex> guard(LocalLock());
    // A non-negative index of a local window is a byte offset for a 4-byte LONG. For example, with
    // 8 extra bytes, offset 4 reads bytes 4-7 and offset 5 gives 0.
    if (static_cast<size_t>(index) + sizeof(LONG) > window->extra.size()) return 0;
    LONG value;
    std::memcpy(&value, window->extra.data() + index, sizeof value);
    return value;
  }
  // Negative indices and other processes' windows use the pointer-sized path, truncated to LONG.
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  auto window = FindLocalWindow(hwnd);
  if (window && index >= 0) {
    std::lock_guard<std::mutex> guard(LocalLock());
    if (static_cast<size_t>(index) + sizeof(LONG) > window->extra.size()) return 0;
    LONG old;
    std::memcpy(&old, window->extra.data() + index, sizeof old);
    std::memcpy(window->extra.data() + index, &value, sizeof value);
    return old;
  }
  // A negative index goes to the pointer-sized setter with the value sign-extended.
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}
