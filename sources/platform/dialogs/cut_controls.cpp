// A scrolling dialog shows each control whole or not at all. Its bar moves the controls by
// pixels, so the dialog's edges (the top, the bottom over the input panel or a sheet's tabs) fall
// anywhere across them; a control the edge would cut is kept out of sight instead, drawing
// nothing and letting the pen pass, until a scroll brings it whole into view. A row's label goes
// with its field: "Name:" shown over nothing, its field cut or past the edge, reads as a row that
// is missing. The controls keep WS_VISIBLE: a dialog that scrolls by itself still moves them and
// counts them in its range.
#include "dialog_state.h"

#include <win/controls.h>
#include <win/painting.h>
#include <win/window_rects.h>
#include <win/window_state.h>

#include <cwctype>
#include <vector>

namespace qor::dialogs {
namespace {

using qor::window_state::WindowState;

bool IsTextLabel(const WindowState& child) {
  std::u16string kind = child.className;
  for (char16_t& c : kind) c = static_cast<char16_t>(std::towupper(c));
  if (kind != u"STATIC" || child.title.empty() || (child.style & SS_CENTERIMAGE)) return false;
  switch (child.style & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_LEFTNOWORDWRAP: return true;
    default: return false;
  }
}

// The field a label names: the nearest other control to its right whose top lies within the
// label's height (its row), else the nearest one under it that starts at the label's left within a
// line of it (a field on a line of its own). -1 when it names none.
int FieldOf(const std::vector<WindowState>& children, size_t label) {
  const RECT& at = children[label].rect;
  const int height = at.bottom - at.top;
  int beside = -1, under = -1;
  for (size_t i = 0; i < children.size(); ++i) {
    const WindowState& other = children[i];
    if (i == label || !(other.style & WS_VISIBLE) || IsTextLabel(other)) continue;
    const RECT& r = other.rect;
    if (r.left >= at.left + (at.right - at.left) / 2 && r.top >= at.top - height / 2 && r.top <= at.top + height / 2) {
      if (beside < 0 || r.left < children[beside].rect.left) beside = static_cast<int>(i);
    } else if (r.top >= at.bottom - height / 2 && r.top <= at.bottom + height && r.left >= at.left - height / 2 &&
               r.left <= at.left + height / 2) {
      if (under < 0 || r.top < children[under].rect.top) under = static_cast<int>(i);
    }
  }
  return beside >= 0 ? beside : under;
}

}  // namespace

void KeepCutControlsOutOfSight(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  if (client.bottom <= 0) return;  // not laid out yet
  const bool scrolls = (static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)) & WS_VSCROLL) != 0;
  constexpr DWORD kMark = qor::window_state::kExStyleOutOfSight;
  const std::vector<WindowState> children = qor::window_state::LocalChildren(dialog);
  // A control taller than the view can never show whole: it shows as much as fits.
  const auto fits = [&](const RECT& r) { return r.bottom - r.top <= client.bottom; };
  const auto whole = [&](const RECT& r) { return r.top >= 0 && r.bottom <= client.bottom; };
  for (size_t i = 0; i < children.size(); ++i) {
    const WindowState& child = children[i];
    const RECT& r = child.rect;
    const bool inView = r.top < client.bottom && r.bottom > 0;
    bool cut = scrolls && (child.style & WS_VISIBLE) && fits(r) && inView && !whole(r);
    if (scrolls && !cut && (child.style & WS_VISIBLE) && inView && IsTextLabel(child)) {
      const int field = FieldOf(children, i);
      cut = field >= 0 && fits(children[field].rect) && !whole(children[field].rect);
    }
    if (cut == ((child.exStyle & kMark) != 0)) continue;
    SetWindowLongPtrW(child.hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(cut ? child.exStyle | kMark : child.exStyle & ~kMark));
    if (cut) InvalidateRect(dialog, &r, TRUE);  // what it drew of itself goes
    else InvalidateRect(child.hwnd, nullptr, TRUE);  // it draws itself whole again
  }
}

}  // namespace qor::dialogs
