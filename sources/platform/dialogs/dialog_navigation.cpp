// A dialog's controls in order, and the next one for Tab (tab stops) and for the arrows (the
// controls of one WS_GROUP group).
#include "dialog_state.h"

#include <win/controls.h>
#include <win/window_state.h>

#include <algorithm>

namespace qor::dialogs {
namespace {

void CollectControls(HWND parent, std::vector<HWND>& out, int depth) {
  for (const auto& child : qor::window_state::LocalChildren(parent)) {
    if ((child.exStyle & WS_EX_CONTROLPARENT) && depth < 8 && (child.style & WS_VISIBLE))
      CollectControls(child.hwnd, out, depth + 1);
    else
      out.push_back(child.hwnd);
  }
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Visible in itself (the dialog may not be shown yet) and enabled.
bool CanTakeFocus(HWND control) {
  DWORD style = StyleOf(control);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The index after (or before) `from`, going round.
size_t Step(size_t from, size_t count, bool previous) { return previous ? (from + count - 1) % count : (from + 1) % count; }

}  // namespace

std::vector<HWND> ControlsInOrder(HWND dialog) {
  std::vector<HWND> controls;
  CollectControls(dialog, controls, 0);
  return controls;
}

bool IsInside(HWND ancestor, HWND window) {
  for (int depth = 0; window && depth < 64; ++depth) {
    if (window == ancestor) return true;
    auto record = qor::window_state::Read(window);
    if (!record || !record->IsChild()) return false;
    window = record->parent;
  }
  return false;
}

UINT DialogCodeOf(HWND control, const MSG* msg) {
  // Each control says what it wants; one that does not answer wants nothing special.
  return static_cast<UINT>(SendMessageW(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

}  // namespace qor::dialogs

using qor::dialogs::CanTakeFocus;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = qor::dialogs::ControlsInOrder(dialog);
  auto isStop = [](HWND c) { return CanTakeFocus(c) && (qor::dialogs::StyleOf(c) & WS_TABSTOP); };
  auto at = std::find(controls.begin(), controls.end(), control);
  if (at == controls.end()) {
    if (previous) {
      auto last = std::find_if(controls.rbegin(), controls.rend(), isStop);
      return last == controls.rend() ? nullptr : *last;
    }
    auto first = std::find_if(controls.begin(), controls.end(), isStop);
    return first == controls.end() ? nullptr : *first;
  }
  size_t count = controls.size(), from = static_cast<size_t>(at - controls.begin());
  for (size_t i = qor::dialogs::Step(from, count, previous); i != from; i = qor::dialogs::Step(i, count, previous))
    if (isStop(controls[i])) return controls[i];
  return isStop(control) ? control : nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> controls = qor::dialogs::ControlsInOrder(dialog);
  auto at = std::find(controls.begin(), controls.end(), control);
  if (at == controls.end()) return nullptr;
  size_t index = static_cast<size_t>(at - controls.begin());
  // The group: from the last WS_GROUP control at or before this one to the next WS_GROUP one.
  size_t first = index;
  while (first > 0 && !(qor::dialogs::StyleOf(controls[first]) & WS_GROUP)) --first;
  size_t end = index + 1;
  while (end < controls.size() && !(qor::dialogs::StyleOf(controls[end]) & WS_GROUP)) ++end;
  size_t count = end - first, from = index - first;
  for (size_t i = qor::dialogs::Step(from, count, previous); i != from; i = qor::dialogs::Step(i, count, previous))
    if (CanTakeFocus(controls[first + i])) return controls[first + i];
  return control;
}
