// The edit control: typing through WM_CHAR, the caret keys with Shift to select, pen taps and
// drags, the EM_ messages, and the notifications. EN_CHANGE follows every change of the text
// by the user, by EM_REPLACESEL and by WM_SETTEXT, never a change of the selection alone.
#include "edit_state.h"

#include <win/dialogs.h>
#include <win/kernel.h>

namespace qor::controls {
namespace {

ControlState* MakeEdit() { return new EditState; }

bool ShiftDown() { return GetKeyState(VK_SHIFT) & 0x8000; }

// Copies the text to the window's own title, so WM_GETTEXT (in this process or another) reads it.
void Mirror(HWND hwnd, const EditState& s) {
  // DefWindowProcW is called directly, so the title is stored without passing back through
  // EditProc's WM_SETTEXT case, which would reset the buffer and send EN_CHANGE again.
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.buffer.Text().c_str()));
}

void Refresh(HWND hwnd, EditState& s) {
  // This runs after every change of text or caret: it scrolls to the caret, restarts the caret and
  // repaints the whole client area without erasing.
  ScrollToCaret(hwnd, s);
  RestartCaret(hwnd, s);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Applies an edit made by `change`; it is taken back when the text would no longer fit a
// control that does not scroll. True when the text changed.
template <class Change>
bool Edit(HWND hwnd, EditState& s, Change change) {
  // The copy holds the text and both selection ends, so a refused edit restores all three.
  const EditBuffer before = s.buffer;
  if (!change(s.buffer)) return false;
  RelayoutEdit(hwnd, s);
  // The fit is judged on the new layout, so RelayoutEdit comes first, and it runs again after the
  // undo so the lines match the old text.
  if (!EditTextFits(hwnd, s)) {
    s.buffer = before;
    RelayoutEdit(hwnd, s);
    return false;
  }
  // Only an accepted edit marks the control modified, clears goalX and sends EN_UPDATE before
  // EN_CHANGE.
  s.modified = true;
  s.goalX = -1;
  Mirror(hwnd, s);
  Refresh(hwnd, s);
  NotifyParent(hwnd, EN_UPDATE);
  NotifyParent(hwnd, EN_CHANGE);
  return true;
}

void Move(HWND hwnd, EditState& s, size_t to, bool keepGoal = false) {
  s.buffer.MoveCaret(to, ShiftDown());
  // Only Up and Down pass keepGoal, so goalX survives a run of vertical moves and is cleared by
  // every other move.
  if (!keepGoal) s.goalX = -1;
  Refresh(hwnd, s);
}

void OnChar(HWND hwnd, EditState& s, WCHAR c) {
  const DWORD style = StyleOf(hwnd);
  if (style & ES_READONLY) return;
  // Backspace arrives as character 8. It is handled before the ES_NUMBER and limit checks.
  if (c == 8) {
    Edit(hwnd, s, [](EditBuffer& b) { return b.DeleteBackward(); });
    return;
  }
  std::u16string typed;
  if (c == u'\r' || c == u'\n') {
    if (!(style & ES_MULTILINE)) return;
    typed = u"\r\n";
  } else if (c < 0x20) {
    return;  // Tab, Escape and other control characters are not text
  } else {
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
    typed = c;
  }
  // EN_MAXTEXT goes out only when nothing changed and the typed text would have passed the limit.
  // With limit 5, text "abcde" and no selection, 5 - 0 + 1 = 6 > 5. An edit refused because the
  // text does not fit the field sends nothing.
  if (!Edit(hwnd, s, [&](EditBuffer& b) { return b.ReplaceSelection(typed, true); }) &&
      s.buffer.Text().size() - (s.buffer.SelectionEnd() - s.buffer.SelectionStart()) + typed.size() > s.buffer.Limit())
    NotifyParent(hwnd, EN_MAXTEXT);
}

bool OnKey(HWND hwnd, EditState& s, UINT vk) {
  const EditBuffer& b = s.buffer;
  const bool multiline = StyleOf(hwnd) & ES_MULTILINE;
  const size_t line = LineOf(s.lines, b.Caret());
  switch (vk) {
    case VK_LEFT:
      // Without Shift a selection collapses to its left end.
      Move(hwnd, s, b.HasSelection() && !ShiftDown() ? b.SelectionStart() : b.Previous(b.Caret()));
      return true;
    case VK_RIGHT: Move(hwnd, s, b.HasSelection() && !ShiftDown() ? b.SelectionEnd() : b.Next(b.Caret())); return true;
    case VK_HOME: Move(hwnd, s, s.lines[line].start); return true;
    case VK_END: Move(hwnd, s, s.lines[line].end); return true;
    case VK_UP:
    case VK_DOWN:
      // In a single-line control Up and Down fall through to DefWindowProcW.
      if (!multiline) return false;
      Move(hwnd, s, EditIndexOnLine(hwnd, s, vk == VK_UP ? -1 : 1), true);
      return true;
    case VK_DELETE:
      // Delete is swallowed even in a read-only control, so it never reaches DefWindowProcW.
      if (!(StyleOf(hwnd) & ES_READONLY)) Edit(hwnd, s, [](EditBuffer& e) { return e.DeleteForward(); });
      return true;
    default: return false;
  }
}

void OnPen(HWND hwnd, EditState& s, UINT message, LPARAM lParam) {
  // The casts to short keep coordinates negative when a captured drag goes above or left of the
  // window.
  const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (message == WM_LBUTTONDOWN) {
    if (GetFocus() != hwnd) SetFocus(hwnd);
    // Capture keeps WM_MOUSEMOVE and WM_LBUTTONUP arriving while the pen is outside. The tap uses
    // Move, so holding Shift extends from the old anchor.
    SetCapture(hwnd);
    s.dragging = true;
    Move(hwnd, s, EditIndexAt(hwnd, s, at));
  } else if (s.dragging && message == WM_MOUSEMOVE) {
    // A drag always extends from the anchor the tap set, whether Shift is held or not.
    s.buffer.MoveCaret(EditIndexAt(hwnd, s, at), true);
    s.goalX = -1;
    Refresh(hwnd, s);
  } else if (s.dragging && message == WM_LBUTTONUP) {
    s.buffer.MoveCaret(EditIndexAt(hwnd, s, at), true);
    s.dragging = false;
    ReleaseCapture();
    Refresh(hwnd, s);
  }
}

void SetText(HWND hwnd, EditState& s, const WCHAR* text) {
  // A null text empties the buffer. No notification is sent here: WM_SETTEXT adds Mirror and
  // EN_CHANGE, while WM_CREATE adds neither.
  s.buffer.SetText(text ? std::u16string_view(text) : std::u16string_view());
  s.modified = false;
  s.scrollX = 0;
  s.topLine = 0;
  s.goalX = -1;
  RelayoutEdit(hwnd, s);
  Refresh(hwnd, s);
}

LRESULT LineIndex(const EditState& s, WPARAM wParam) {
  // A negative wParam means the caret's line, and a line past the last one answers -1.
  const size_t line = static_cast<LONG_PTR>(wParam) < 0 ? LineOf(s.lines, s.buffer.Caret()) : wParam;
  return line < s.lines.size() ? static_cast<LRESULT>(s.lines[line].start) : -1;
}

LRESULT OnEditMessage(HWND hwnd, EditState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_LIMITTEXT: s.buffer.SetLimit(wParam ? wParam : 0x7FFFFFFE); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s.buffer.Limit());
    case EM_SETSEL:
      // Casting through LONG_PTR keeps -1 negative, so it reaches Select's case that drops the
      // selection.
      s.buffer.Select(static_cast<long>(static_cast<LONG_PTR>(wParam)), static_cast<long>(lParam));
      s.goalX = -1;
      Refresh(hwnd, s);
      // A selection wider than the field shows where it begins: a dialog that selects a long
      // path as it gives the field the focus shows the path's start, not its last letters.
      ShowSelectionStart(hwnd, s);
      return 0;
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = EditTextRect(hwnd);
      return 0;
    case EM_POSFROMCHAR: {
      const POINT at = EditPosOfIndex(hwnd, s, static_cast<size_t>(wParam));
      return MAKELRESULT(static_cast<WORD>(static_cast<short>(at.x)), static_cast<WORD>(static_cast<short>(at.y)));
    }
    case EM_GETSEL: {
      const DWORD start = static_cast<DWORD>(s.buffer.SelectionStart()), end = static_cast<DWORD>(s.buffer.SelectionEnd());
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      // The packed answer only holds 16-bit positions. Past 0xFFFF it is -1, and only the DWORD
      // outputs carry the positions.
      return start > 0xFFFF || end > 0xFFFF ? -1 : MAKELRESULT(start, end);
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      // EM_REPLACESEL takes the same limit and fit checks as typing, and EN_CHANGE follows, but it
      // never sends EN_MAXTEXT.
      Edit(hwnd, s, [&](EditBuffer& b) { return b.ReplaceSelection(text ? text : u"", true); });
      return 0;
    }
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case EM_GETMODIFY: return s.modified ? TRUE : FALSE;
    case EM_SETMODIFY: s.modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(s.lines.size());
    case EM_LINEINDEX: return LineIndex(s, wParam);
    case EM_LINEFROMCHAR: {
      // Here a negative index means the selection's start, while EM_LINELENGTH below uses the
      // caret.
      const size_t index = static_cast<LONG_PTR>(wParam) < 0 ? s.buffer.SelectionStart() : wParam;
      return static_cast<LRESULT>(LineOf(s.lines, index));
    }
    case EM_LINELENGTH: {
      const size_t index = static_cast<LONG_PTR>(wParam) < 0 ? s.buffer.Caret() : wParam;
      const EditLine& line = s.lines[LineOf(s.lines, index)];
      return static_cast<LRESULT>(line.end - line.start);
    }
    case EM_GETLINE: {
      auto* out = reinterpret_cast<WCHAR*>(lParam);
      if (!out || wParam >= s.lines.size()) return 0;
      // The first WORD of the buffer gives its size in characters; no terminator is added.
      const size_t room = *reinterpret_cast<const WORD*>(out);
      const EditLine& line = s.lines[wParam];
      // The copy is cut to the room the caller gave: a 40-character line with room 10 copies 10
      // characters and returns 10.
      const size_t n = std::min(room, line.end - line.start);
      s.buffer.Text().copy(out, n, line.start);
      return static_cast<LRESULT>(n);
    }
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(s.topLine);
    case EM_SCROLLCARET: Refresh(hwnd, s); return TRUE;
    // An EM_ message in the range that this switch does not list also answers -1 and never reaches
    // DefWindowProcW.
    default: return -1;
  }
}

bool IsEditMessage(UINT message) { return message >= EM_GETSEL && message <= EM_POSFROMCHAR; }

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<EditState>(hwnd);
  // Until WM_NCCREATE makes the state, and after WM_NCDESTROY deletes it, every message goes
  // straight to ControlDefault.
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
  if (IsEditMessage(message)) return OnEditMessage(hwnd, *s, message, wParam, lParam);
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetText(hwnd, *s, create ? create->lpszName : nullptr);
      return 0;
    }
    case WM_SETTEXT: {
      SetText(hwnd, *s, reinterpret_cast<const WCHAR*>(lParam));
      // EN_CHANGE is sent even when the new text equals the old.
      Mirror(hwnd, *s);
      NotifyParent(hwnd, EN_CHANGE);
      return TRUE;
    }
    case WM_SETFONT:
      // ControlDefault stores the font in the state first, so the relayout measures with the new
      // font. A nonzero lParam asks for a repaint.
      ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
      RelayoutEdit(hwnd, *s);
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SIZE:
      RelayoutEdit(hwnd, *s);
      ScrollToCaret(hwnd, *s);
      ShowSelectionStart(hwnd, *s);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (StyleOf(hwnd) & ES_MULTILINE) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      s->focused = true;
      RestartCaret(hwnd, *s);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      // While the control is unfocused the caret stays hidden and its timer is stopped.
      // WM_SETFOCUS starts it again.
      s->caretShown = false;
      KillTimer(hwnd, kCaretTimer);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_TIMER:
      if (wParam != kCaretTimer) return 0;
      // The blink toggles, but a tick that arrives after focus is lost leaves the caret hidden.
      s->caretShown = !s->caretShown && s->focused;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_CHAR: OnChar(hwnd, *s, static_cast<WCHAR>(wParam)); return 0;
    case WM_KEYDOWN: return OnKey(hwnd, *s, static_cast<UINT>(wParam)) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: OnPen(hwnd, *s, message, lParam); return 0;
    case WM_ERASEBKGND: return 1;  // painting fills the background itself
    case WM_PAINT: PaintEdit(hwnd, *s); return 0;
    // The caret timer is stopped before ControlDefault deletes the state.
    case WM_NCDESTROY: KillTimer(hwnd, kCaretTimer); return ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
  }
}

}  // namespace qor::controls

