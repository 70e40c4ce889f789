// What every control keeps and does alike: its state object in the window's extra bytes, its
// font, its first rectangle. A control class's procedure handles its own messages and passes
// the rest to ControlDefault.
#pragma once

#include <win/controls.h>
#include <win/dialogs.h>
#include <win/gdi.h>
#include <win/notify.h>
#include <win/painting.h>
#include <win/scroll_bars.h>
#include <win/window.h>
#include <win/window_rects.h>

#include <string>

namespace qor::controls {

struct ControlState {
  virtual ~ControlState() = default;
  HFONT font = nullptr;
};

// The control's state; null before WM_NCCREATE and after WM_NCDESTROY.
ControlState* StateOf(HWND hwnd);

template <class T>
T* StateAs(HWND hwnd) {
  return dynamic_cast<T*>(StateOf(hwnd));
}

// Makes the state on WM_NCCREATE (via `make`), answers
// WM_SETFONT / WM_GETFONT, deletes the state on WM_NCDESTROY, and otherwise calls
// DefWindowProc.
LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, ControlState* (*make)());

// Height of a line of text in the control's font.
int FontLineHeight(HFONT font);
// Width of a text in the control's font.
int FontTextWidth(HFONT font, const std::u16string& text);

// Tells the parent of a control about an event (WM_COMMAND with the control's id).
void NotifyParent(HWND hwnd, WORD code);

// Where a control's WM_NOTIFY goes, looked up once for the many a paint may send.
struct NotifyTarget {
  HWND control = nullptr;
  HWND parent = nullptr;
  UINT_PTR id = 0;
  static NotifyTarget Of(HWND control);
  // Fills in the header's hwndFrom, idFrom and code; the parent's answer, or 0 without a parent.
  LRESULT Send(UINT code, NMHDR* header) const;
};

void RegisterControlClasses();

// One line of an item's text (a list row, a combo box's field): in the font and colour given,
// centred from top to bottom, cut with an ellipsis.
void DrawRowText(HDC dc, HFONT font, const RECT& rect, const std::u16string& text, COLORREF colour);

}  // namespace qor::controls
