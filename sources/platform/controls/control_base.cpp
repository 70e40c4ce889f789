/*
 * Gives every control its shared plumbing. ControlDefault creates the control's ControlState on
 * WM_NCCREATE, keeps it in the window's first extra slot and deletes it on WM_NCDESTROY, and
 * StateOf reads it back. Between those two messages, WM_SETFONT and WM_GETFONT keep the font in
 * that state. The font helpers measure on a memory DC that is made and deleted on each call,
 * NotifyParent sends WM_COMMAND, and DrawRowText paints one line of an item.
 */
#include "control_base.h"

namespace qor::controls {

ControlState* StateOf(HWND hwnd) { return reinterpret_cast<ControlState*>(GetWindowLongPtrW(hwnd, 0)); }

LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, ControlState* (*make)()) {
  switch (message) {
    case WM_NCCREATE:
      // The state has to exist before WM_NCCREATE returns, because a control procedure such as
      // EditProc sends every message to ControlDefault for as long as StateOf is null.
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(make()));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY: {
      delete StateOf(hwnd);
      // Clearing the slot after the delete keeps any later message from reaching freed memory,
      // since StateOf then returns null.
      SetWindowLongPtrW(hwnd, 0, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_SETFONT:
      // A window without state drops the font but still answers 0.
      if (ControlState* s = StateOf(hwnd)) s->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT: {
      ControlState* s = StateOf(hwnd);
      return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

int FontLineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (font) SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  return tm.tmHeight;
}

int FontTextWidth(HFONT font, const std::u16string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (font) SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  DeleteDC(dc);
  return size.cx;
}

void NotifyParent(HWND hwnd, WORD code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  WORD id = static_cast<WORD>(GetWindowLongPtrW(hwnd, GWLP_ID));
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(hwnd));
}

void DrawRowText(HDC dc, HFONT font, const RECT& rect, const std::u16string& text, COLORREF colour) {
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT r = rect;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace qor::controls
