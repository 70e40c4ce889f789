#include "control_base.h"

#include <win/system_info.h>

namespace qor::controls {

ControlState* StateOf(HWND hwnd) { return reinterpret_cast<ControlState*>(GetWindowLongPtrW(hwnd, 0)); }

LRESULT ControlDefault(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, ControlState* (*make)()) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(make()));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCDESTROY: {
      delete StateOf(hwnd);
      SetWindowLongPtrW(hwnd, 0, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_SETFONT:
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

int ScaledForDevice(int px96) { return (px96 * qor::device_settings::Current().dpiY + 48) / 96; }

void DrawControlBorder(HDC dc, const RECT& r, bool focused) {
  HBRUSH frame = CreateSolidBrush(GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME));
  const int w = ScaledForDevice(1);
  const RECT sides[] = {{r.left, r.top, r.right, r.top + w},
                        {r.left, r.bottom - w, r.right, r.bottom},
                        {r.left, r.top, r.left + w, r.bottom},
                        {r.right - w, r.top, r.right, r.bottom}};
  for (const RECT& side : sides) FillRect(dc, &side, frame);
  DeleteObject(frame);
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
