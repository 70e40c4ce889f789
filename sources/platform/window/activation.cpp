// The foreground window, the active and focus window of each thread, the pen capture, and
// enabling windows.
#include "input_routing.h"
#include "local_windows.h"
#include "shared_counters.h"
#include "window_lookup.h"

#include <win/window_creation.h>
#include <win/window_state.h>

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace qor::window {
namespace {

constexpr UINT kRequestTimeoutMs = 2000;

// Lets the owner of a window of another thread or process do a change; a stalled owner costs
// the caller the time limit at most.
LRESULT AskOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kRequestTimeoutMs, &result);
  return static_cast<LRESULT>(result);
}

bool OwnedByThisThread(HWND hwnd) {
  auto window = FindLocalWindow(hwnd);
  if (!window) return false;
  std::lock_guard<std::mutex> guard(LocalLock());
  return window->record.tid == CurrentThreadId() && !window->destroying;
}

// Windows owned by a window or by its children (a menu bar made for a dialog's page) stay above
// it, in the order they stood among themselves, so a bar made after another for the same dialog
// stays in front of it.
void CollectOwnedWindows(HWND hwnd, int depth, std::vector<std::pair<uint64_t, uint32_t>>* owned) {
  if (depth > 16) return;
  for (const auto& dependent : LocalDependents(FromHwnd(hwnd))) {
    uint32_t style, owner, handle;
    uint64_t z;
    {
      std::lock_guard<std::mutex> guard(LocalLock());
      style = dependent->record.style;
      owner = dependent->record.owner;
      handle = dependent->record.hwnd;
      z = dependent->record.z;
    }
    if (style & WS_CHILD)
      CollectOwnedWindows(ToHwnd(handle), depth + 1, owned);
    else if (owner == FromHwnd(hwnd) && (style & WS_VISIBLE))
      owned->emplace_back(z, handle);
  }
}

// On the owning thread. Programs of the device may bring windows forward at the same moment:
// the stamps taken here place this activation in the device's order, and the front goes to the
// later one whichever finishes last, so that the window on top and the window in front agree.
// `mayReplace` (null: any) decides about the window in front now.
LRESULT ActivateHere(HWND top, WORD how, bool (*mayReplace)(uint32_t holder) = nullptr) {
  std::vector<std::pair<uint64_t, uint32_t>> owned;  // (stamp, handle): equal stamps go by handle
  CollectOwnedWindows(top, 0, &owned);
  std::sort(owned.begin(), owned.end());
  // One run of stamps for the window and those it brings along: an activation that took its
  // stamps later lies above all of them, one that took them earlier below all of them.
  const uint64_t stamp = NextZOrderStamps(static_cast<uint32_t>(1 + owned.size()));
  uint32_t previous = 0;
  const FrontClaim claim = ClaimFront(FromHwnd(top), stamp, mayReplace, &previous);
  if (claim == FrontClaim::kRefused) return FALSE;
  // Stacked once the front is settled: the screen, woken by the restacking, finds both as they
  // now are. Overtaken, the window still comes up to its place in the order, below the later one.
  StackAt(top, stamp);
  for (size_t i = 0; i < owned.size(); ++i) StackAt(ToHwnd(owned[i].second), stamp + (i + 1) * kZOrderGap);
  ThreadQueue& queue = CurrentQueue();
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    queue.active = top;
  }
  // Overtaken, the later activation told the window it replaced, and this one was never in front.
  HWND old = ToHwnd(previous);
  if (claim == FrontClaim::kOvertaken || old == top) return TRUE;
  if (old && IsWindow(old)) {
    WPARAM inactive = MAKEWPARAM(WA_INACTIVE, 0);
    LPARAM other = static_cast<LPARAM>(FromHwnd(top));
    // The losing side may be a stalled peer: it hears of it when it next looks at its queue.
    if (OwnedByThisThread(old))
      SendMessageW(old, WM_ACTIVATE, inactive, other);
    else
      PostMessageW(old, WM_ACTIVATE, inactive, other);
  }
  SendMessageW(top, WM_ACTIVATE, MAKEWPARAM(how, 0), static_cast<LPARAM>(FromHwnd(old)));
  return TRUE;
}

// lParam kIfNoneInFront: only while no window is in front (the successor of one that went).
constexpr LPARAM kIfNoneInFront = 1;

bool NoneInFront(uint32_t holder) { return holder == 0 || !IsWindow(ToHwnd(holder)); }

LRESULT OnActivateRequest(HWND hwnd, UINT, WPARAM wParam, LPARAM lParam) {
  if (lParam != kIfNoneInFront) return ActivateHere(hwnd, static_cast<WORD>(wParam));
  if (!IsWindowVisible(hwnd)) return FALSE;
  return ActivateHere(hwnd, static_cast<WORD>(wParam), &NoneInFront);
}

LRESULT EnableHere(HWND hwnd, bool enable) {
  auto window = FindLocalWindow(hwnd);
  if (!window) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard<std::mutex> guard(LocalLock());
    wasDisabled = (window->record.style & WS_DISABLED) != 0;
    if (enable)
      window->record.style &= ~static_cast<uint32_t>(WS_DISABLED);
    else
      window->record.style |= WS_DISABLED;
  }
  if (wasDisabled == enable) {
    PublishLocalRecord(FromHwnd(hwnd));
    BumpScreenSequence();
    if (!enable) {
      // A disabled window keeps neither the focus nor the pen.
      CompareExchangeSlot(SharedSlot::Capture, FromHwnd(hwnd), 0);
      if (GetFocus() == hwnd) SetFocus(nullptr);
    }
    SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

LRESULT OnEnableRequest(HWND hwnd, UINT, WPARAM wParam, LPARAM) { return EnableHere(hwnd, wParam != 0); }

struct RegisterHandlers {
  RegisterHandlers() {
    qor::window_state::SetInternalHandler(qor::window_state::kActivateRequest, &OnActivateRequest);
    qor::window_state::SetInternalHandler(qor::window_state::kEnableRequest, &OnEnableRequest);
  }
} registerHandlers;

// The calling thread's active or focus window, while it is still one of its windows.
HWND ThreadWindow(HWND ThreadQueue::*which) {
  ThreadQueue& queue = CurrentQueue();
  HWND hwnd;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    hwnd = queue.*which;
  }
  return OwnedByThisThread(hwnd) ? hwnd : nullptr;
}

HWND TopLevel(HWND hwnd) {
  auto record = LookupWindow(hwnd);
  for (int depth = 0; record && (record->style & WS_CHILD) && depth < 64; ++depth) {
    auto parent = LookupWindow(ToHwnd(record->parent));
    if (!parent) break;
    record = parent;
  }
  return record ? ToHwnd(record->hwnd) : nullptr;
}

BOOL CALLBACK FirstThatCanComeForward(HWND candidate, LPARAM found) {
  auto& next = *reinterpret_cast<std::pair<HWND, HWND>*>(found);  // the window gone, the result
  auto record = LookupWindow(candidate);
  if (!record || candidate == next.first || ToHwnd(record->owner) == next.first) return TRUE;
  if (!(record->style & WS_VISIBLE) || (record->style & (WS_DISABLED | WS_CHILD)) ||
      (record->exStyle & WS_EX_NOACTIVATE))
    return TRUE;
  next.second = candidate;
  return FALSE;
}

}  // namespace

bool ActivateWindow(HWND top, WORD how) {
  if (OwnedByThisThread(top)) return ActivateHere(top, how) != 0;
  if (!IsWindow(top)) return false;
  return AskOwner(top, qor::window_state::kActivateRequest, how, 0) != 0;
}

void BringNextForward(HWND gone) {
  std::pair<HWND, HWND> next{gone, nullptr};
  EnumWindows(&FirstThatCanComeForward, reinterpret_cast<LPARAM>(&next));
  if (next.second) PostMessageW(next.second, qor::window_state::kActivateRequest, WA_ACTIVE, kIfNoneInFront);
}

}  // namespace qor::window

using namespace qor::window;

BOOL SetForegroundWindow(HWND hwnd) {
  // Callers may set the lowest bit to bring the window's owned windows along; handles are even.
  hwnd = TopLevel(ToHwnd(FromHwnd(hwnd) & ~1u));
  if (!hwnd) return FALSE;
  return ActivateWindow(hwnd, WA_ACTIVE) ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
  HWND hwnd = ToHwnd(FrontWindow());
  return IsWindow(hwnd) ? hwnd : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  hwnd = TopLevel(hwnd);
  if (!hwnd || !OwnedByThisThread(hwnd)) return nullptr;
  ActivateWindow(hwnd, WA_ACTIVE);
  return old;
}

HWND GetActiveWindow() { return ThreadWindow(&ThreadQueue::active); }

HWND SetFocus(HWND hwnd) {
  if (hwnd && !OwnedByThisThread(hwnd)) return nullptr;  // only the owning thread's windows
  if (hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_DISABLED)) return nullptr;
  ThreadQueue& queue = CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    old = queue.focus;
    queue.focus = hwnd;
  }
  if (old == hwnd) return old;
  if (old && OwnedByThisThread(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  // A window that passed the focus on while taking it (a combo box to its edit field) was told
  // of by the inner call already: the observers hear only where the focus ended.
  HWND now;
  {
    std::lock_guard<std::mutex> guard(queue.lock);
    now = queue.focus;
  }
  if (now == hwnd) qor::window::NotifyFocus(old, hwnd);
  return old;
}

HWND GetFocus() { return ThreadWindow(&ThreadQueue::focus); }

HWND SetCapture(HWND hwnd) {
  if (!OwnedByThisThread(hwnd)) return nullptr;
  HWND old = ToHwnd(ExchangeSlot(SharedSlot::Capture, FromHwnd(hwnd)));
  return OwnedByThisThread(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
  HWND current = ToHwnd(ReadSlot(SharedSlot::Capture));
  if (current && OwnedByThisThread(current)) CompareExchangeSlot(SharedSlot::Capture, FromHwnd(current), 0);
  return TRUE;
}

HWND GetCapture() {
  HWND current = ToHwnd(ReadSlot(SharedSlot::Capture));
  return OwnedByThisThread(current) ? current : nullptr;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  if (OwnedByThisThread(hwnd)) return static_cast<BOOL>(EnableHere(hwnd, enable != FALSE));
  if (!IsWindow(hwnd)) return FALSE;
  return static_cast<BOOL>(AskOwner(hwnd, qor::window_state::kEnableRequest, enable ? 1 : 0, 0));
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto record = LookupWindow(hwnd);
  return record && !(record->style & WS_DISABLED) ? TRUE : FALSE;
}
