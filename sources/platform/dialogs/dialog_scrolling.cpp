// Scrolling a dialog whose controls do not fit its height. The bar's range covers the shown
// controls and a small margin under them, a page is the client height, and a scroll moves every
// child by the same amount at once. The dialog is still told WM_VSCROLL first (a dialog drawing
// a title band moves it with the controls) and keeps the bar to itself once it sets a range of its
// own or clears WS_VSCROLL.
#include "dialog_state.h"

#include <win/painting.h>
#include <win/scroll_bars.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <algorithm>

namespace qor::dialogs {
namespace {

SCROLLINFO BarOf(HWND dialog) {
  SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(dialog, SB_VERT, &bar);
  return bar;
}

int HighestPosition(const SCROLLINFO& bar) {
  return std::max(bar.nMin, bar.nMax - std::max(static_cast<int>(bar.nPage), 1) + 1);
}

bool HasBar(HWND dialog) { return (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL) != 0; }

// Half a line of the dialog's font: the room left under the lowest control and around one
// scrolled into view.
int Margin(const DialogState& state) { return std::max(1, static_cast<int>(state.baseUnits.cy) / 2); }

RECT InDialog(HWND dialog, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Every child, shown or not (a control shown later must stand where its neighbours went).
void MoveChildren(HWND dialog, int shift) {
  if (shift == 0) return;
  const auto children = qor::window_state::LocalChildren(dialog);
  HDWP batch = BeginDeferWindowPos(static_cast<int>(children.size()));
  for (const auto& child : children) {
    const RECT r = InDialog(dialog, child.hwnd);
    batch = DeferWindowPos(batch, child.hwnd, nullptr, r.left, r.top + shift, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  EndDeferWindowPos(batch);
}

// Where the lowest shown control ends, measured from the unscrolled top.
int ContentBottom(HWND dialog, int position) {
  int bottom = 0;
  for (const auto& child : qor::window_state::LocalChildren(dialog)) {
    if (child.style & WS_VISIBLE) bottom = std::max<int>(bottom, InDialog(dialog, child.hwnd).bottom + position);
  }
  return bottom;
}

void ScrollTo(HWND dialog, int position) {
  const SCROLLINFO bar = BarOf(dialog);
  position = std::clamp(position, bar.nMin, HighestPosition(bar));
  if (position == bar.nPos) return;
  MoveChildren(dialog, bar.nPos - position);
  SCROLLINFO moved{sizeof moved, SIF_POS, 0, 0, 0, position, 0};
  SetScrollInfo(dialog, SB_VERT, &moved, TRUE);
  InvalidateRect(dialog, nullptr, TRUE);
}

// True while the bar is still the dialog manager's. A dialog that set its own range scrolls
// itself from then on; one that cleared the bar the manager showed wants none, and its controls
// go back to the top.
bool ScrollsAutomatically(HWND dialog, DialogState& state) {
  if (state.scrolling != DialogState::Scrolling::Automatic) return false;
  const SCROLLINFO bar = BarOf(dialog);
  if (bar.nMin != state.givenMin || bar.nMax != state.givenMax || bar.nPage != state.givenPage) {
    state.scrolling = DialogState::Scrolling::Program;
    return false;
  }
  if (state.barShown && !HasBar(dialog)) {
    state.scrolling = DialogState::Scrolling::Off;
    ScrollTo(dialog, 0);
    return false;
  }
  return true;
}

DialogState* AutomaticState(HWND dialog) {
  DialogState* state = StateOf(dialog);
  return state && state->initialised && !state->fitting && ScrollsAutomatically(dialog, *state) ? state : nullptr;
}

// The window to keep in view for a focused one: the dialog's child holding it (a combo box for
// its edit field), unless that child is a container of controls.
HWND ShownPart(HWND dialog, HWND focus) {
  HWND shown = focus;
  for (int depth = 0; depth < 8; ++depth) {
    auto record = qor::window_state::Read(shown);
    if (!record || !record->IsChild() || record->parent == dialog) break;
    auto parent = qor::window_state::Read(record->parent);
    if (!parent || (parent->exStyle & WS_EX_CONTROLPARENT)) break;
    shown = record->parent;
  }
  return shown;
}

void Remember(HWND dialog, DialogState& state) {
  const SCROLLINFO given = BarOf(dialog);
  state.givenMin = given.nMin;
  state.givenMax = given.nMax;
  state.givenPage = given.nPage;
  state.barShown = HasBar(dialog);
}

}  // namespace

void RememberBar(HWND dialog) {
  if (DialogState* state = StateOf(dialog)) Remember(dialog, *state);
}

void FitScrollBar(HWND dialog) {
  DialogState* state = AutomaticState(dialog);
  if (!state) return;
  state->fitting = true;
  // Showing or hiding the bar narrows or widens the client area, and a dialog may lay its
  // controls out again for the new width: a few rounds settle it.
  for (int round = 0; round < 3; ++round) {
    RECT client{};
    GetClientRect(dialog, &client);
    if (client.bottom <= 0) break;
    const SCROLLINFO bar = BarOf(dialog);
    // A control past the bottom makes the bar; the range then leaves a margin under the lowest.
    const int lowest = ContentBottom(dialog, bar.nPos);
    const bool overflows = lowest > client.bottom;
    const int bottom = lowest + Margin(*state);
    if (!overflows && !HasBar(dialog)) break;
    SCROLLINFO wanted{sizeof wanted, SIF_RANGE | SIF_PAGE, 0, std::max(bottom, 1) - 1, static_cast<UINT>(client.bottom), 0, 0};
    if (!overflows) wanted.nMax = 0;  // nothing to scroll: the bar goes
    if (bar.nMin == wanted.nMin && bar.nMax == wanted.nMax && bar.nPage == wanted.nPage && overflows == HasBar(dialog)) break;
    SetScrollInfo(dialog, SB_VERT, &wanted, TRUE);
    state = StateOf(dialog);
    if (!state) return;  // the dialog ended while it was resized
    Remember(dialog, *state);
    const SCROLLINFO given = BarOf(dialog);
    // A shorter range may have pulled the position back: the controls follow it.
    if (given.nPos != bar.nPos) {
      MoveChildren(dialog, bar.nPos - given.nPos);
      InvalidateRect(dialog, nullptr, TRUE);
    }
  }
  state->fitting = false;
}

int UnscrollForLayout(HWND dialog) {
  DialogState* state = AutomaticState(dialog);
  if (!state) return 0;
  const int position = BarOf(dialog).nPos;
  ScrollTo(dialog, 0);
  return position;
}

void RescrollAfterLayout(HWND dialog, int position) {
  FitScrollBar(dialog);
  if (!AutomaticState(dialog)) return;
  if (position > 0) ScrollTo(dialog, position);
  HWND focus = GetFocus();
  if (focus && focus != dialog && IsInside(dialog, focus)) ScrollIntoView(dialog, focus);
}

void ScrollByRequest(HWND dialog, WPARAM request) {
  DialogState* state = AutomaticState(dialog);
  if (!state || !HasBar(dialog)) return;
  SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(dialog, SB_VERT, &bar);
  const int line = std::max(1, static_cast<int>(state->baseUnits.cy));
  int target = bar.nPos;
  switch (LOWORD(request)) {
    case SB_LINEUP: target -= line; break;
    case SB_LINEDOWN: target += line; break;
    case SB_PAGEUP: target -= static_cast<int>(bar.nPage); break;
    case SB_PAGEDOWN: target += static_cast<int>(bar.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: target = static_cast<int>(HIWORD(request)); break;
    case SB_TOP: target = bar.nMin; break;
    case SB_BOTTOM: target = HighestPosition(bar); break;
    default: return;
  }
  ScrollTo(dialog, target);
}

void ScrollIntoView(HWND dialog, HWND focus) {
  DialogState* state = AutomaticState(dialog);
  if (!state || !HasBar(dialog)) return;
  RECT client{};
  GetClientRect(dialog, &client);
  const SCROLLINFO bar = BarOf(dialog);
  const RECT r = InDialog(dialog, ShownPart(dialog, focus));
  const int margin = Margin(*state);
  // In unscrolled terms: the control spans [top, bottom), the view [target, target + height).
  const int top = r.top + bar.nPos - margin, bottom = r.bottom + bar.nPos + margin;
  int target = bar.nPos;
  if (bottom > target + client.bottom) target = bottom - client.bottom;
  if (top < target) target = top;  // a control taller than the view shows its top
  ScrollTo(dialog, target);
}

}  // namespace qor::dialogs
