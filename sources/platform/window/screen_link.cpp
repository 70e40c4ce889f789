// The screen program's view of the window manager: stacking, the change counter, input.
#include <win/screen_link.h>
#include <win/window_state.h>

#include "input_routing.h"
#include "local_windows.h"
#include "shared_counters.h"

#include <algorithm>

namespace qor::screen_link {

std::vector<ScreenLayer> VisibleTopLevelWindows() {
  auto all = qor::window_state::ReadAll();
  std::vector<qor::window_state::WindowState> visible;
  // Only top-level windows that carry WS_VISIBLE are kept.
  for (auto& w : all)
    if (!w.IsChild() && (w.style & WS_VISIBLE)) visible.push_back(std::move(w));
  // The arguments are swapped, so `a` sorts ahead of `b` when IsAbove(b, a) holds.
  std::sort(visible.begin(), visible.end(),
            [](const auto& a, const auto& b) { return qor::window_state::IsAbove(b, a); });
  std::vector<ScreenLayer> layers;
  layers.reserve(visible.size());
  for (auto& w : visible) {
    ScreenLayer layer;
    layer.hwnd = qor::window::FromHwnd(w.hwnd);
    layer.pid = w.pid;
    layer.rect = w.rect;
    layer.topmost = w.IsTopmost();
    layer.fullScreenFlags = w.fullScreen;
    // The strings are moved out because `visible` is a local copy that is dropped on return.
    layer.title = std::move(w.title);
    layer.className = std::move(w.className);
    layers.push_back(std::move(layer));
  }
  return layers;
}

uint64_t ScreenSequence() { return qor::window::CurrentScreenSequence(); }

// Returns true once the shared sequence differs from `seen`. Returns false when the limit passes
// or there is no counter block. A timeout of 0xFFFFFFFF waits without a limit.
bool WaitForScreenChange(uint64_t seen, DWORD timeoutMs) {
  return qor::window::WaitScreenSequence(seen, timeoutMs);
}

void NotifyScreenChange() { qor::window::BumpScreenSequence(); }

bool DeliverPen(POINT screenPoint, PenAction action, DWORD time) {
  return qor::window::RoutePen(screenPoint, action, time);
}

bool DeliverWheel(POINT screenPoint, int delta, DWORD time) { return qor::window::RouteWheel(screenPoint, delta, time); }

bool DeliverKey(UINT vk, bool down, DWORD time, bool charactersApart) {
  return qor::window::RouteKey(vk, down, time, charactersApart);
}

bool DeliverCharacter(char16_t character, DWORD time) { return qor::window::RouteCharacter(character, time); }

bool DeliverHelp(DWORD time, HWND topLevel) { return qor::window::RouteHelp(time, topLevel); }

HWND ForegroundWindow() { return GetForegroundWindow(); }

// Reads the low half of the shared front word, which ClaimFront and LeaveFront keep. This can
// differ from GetForegroundWindow.
HWND StoredForegroundWindow() { return qor::window::ToHwnd(qor::window::FrontWindow()); }

// Sent minus done from the shared block, held at 0 when done is ahead.
uint64_t InputNotYetHandled() { return qor::window::InputNotYetHandled(); }

bool BusyCursorShown() { return qor::window::BusyCursorShown(); }

bool InputPanelUp() { return qor::window::ReadSlot(qor::window::SharedSlot::InputPanelUp) != 0; }

HWND InputPanelOwner() {
  // The slot is 32 bits wide, so only the low 32 bits of the owner are kept and widened back here.
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(qor::window::ReadSlot(qor::window::SharedSlot::InputPanelOwner)));
}

void SetInputPanelOwner(HWND owner) {
  qor::window::ExchangeSlot(qor::window::SharedSlot::InputPanelOwner,
                            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner)));
}

bool SetInputPanelUp(bool up) {
  // The exchange returns the old value, so raising an already raised panel does not bump the
  // screen sequence.
  bool was = qor::window::ExchangeSlot(qor::window::SharedSlot::InputPanelUp, up ? 1 : 0) != 0;
  if (was != up) qor::window::BumpScreenSequence();
  return was;
}

}  // namespace qor::screen_link
