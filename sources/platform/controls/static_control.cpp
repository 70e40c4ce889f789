// The static control: a text (left, centred or right, wrapped unless SS_LEFTNOWORDWRAP), an
// icon (SS_ICON) or a bitmap (SS_BITMAP), drawn on the colours the parent answers to
// WM_CTLCOLORSTATIC. With SS_NOTIFY a tap tells the parent STN_CLICKED.
#include "control_base.h"
#include "control_look.h"

#include <win/resource_images.h>

namespace qor::controls {
namespace {

// Images are held by handle; Replace answers the previous handle and this code never destroys
// either one.
struct StaticState : ControlState {
  HICON icon = nullptr;
  HBITMAP bitmap = nullptr;
};

ControlState* MakeStatic() { return new StaticState; }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

// Builds DrawText flags from the style. For example, SS_RIGHT with SS_CENTERIMAGE gives
// DT_RIGHT|DT_SINGLELINE|DT_VCENTER, with no word break.
UINT TextFormat(DWORD style) {
  UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_LEFTNOWORDWRAP: format |= DT_SINGLELINE; break;
    default: format |= DT_WORDBREAK; break;
  }
  // DT_VCENTER only takes effect with DT_SINGLELINE, so vertical centring gives up wrapping.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  return format;
}

// Copies the bitmap at its natural size, either at the top-left or centred. For example, a 40-wide
// bitmap in a 100-wide client gets x = 30; a bitmap larger than the client gets a negative offset.
void DrawBitmap(HDC hdc, HBITMAP bitmap, const RECT& client, bool centred) {
  BITMAP info{};
  // A handle that GetObjectW cannot describe draws nothing.
  if (!GetObjectW(bitmap, sizeof info, &info)) return;
  int x = centred ? (client.right - info.bmWidth) / 2 : 0, y = centred ? (client.bottom - info.bmHeight) / 2 : 0;
  HDC source = CreateCompatibleDC(hdc);
  // The old object is selected back before the memory DC is deleted.
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(hdc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

void Paint(HWND hwnd, StaticState& s) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  if (!hdc) return;
  RECT client{};
  GetClientRect(hwnd, &client);
  // System colours are set first, so anything the parent sets on hdc in WM_CTLCOLORSTATIC
  // overrides them.
  SetTextColor(hdc, GetSysColor(COLOR_STATICTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_STATIC));
  // The whole client area is filled here, which is why WM_ERASEBKGND does no erasing.
  FillRect(hdc, &client, AskParentForColors(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_STATIC));
  DWORD style = StyleOf(hwnd);
  bool centred = (style & SS_CENTERIMAGE) != 0;
  switch (style & SS_TYPEMASK) {
    case SS_ICON:
      if (s.icon) {
        // The icon at its own size; centred it is the control's middle that matters.
        int x = 0, y = 0;
        if (centred) {
          x = (client.right - GetSystemMetrics(SM_CXICON)) / 2;
          y = (client.bottom - GetSystemMetrics(SM_CYICON)) / 2;
        }
        // With zero sizes, DI_DEFAULTSIZE draws at the system icon size, matching the SM_CXICON
        // offsets; without it, the icon is drawn at its own size at the top-left.
        DrawIconEx(hdc, x, y, s.icon, 0, 0, 0, nullptr, DI_NORMAL | (centred ? DI_DEFAULTSIZE : 0));
      }
      break;
    case SS_BITMAP:
      if (s.bitmap) DrawBitmap(hdc, s.bitmap, client, centred);
      break;
    // Any other type is drawn as text, greyed when the window is disabled.
    default: DrawControlText(hdc, hwnd, client, TextFormat(style), IsWindowEnabled(hwnd) != FALSE); break;
  }
  EndPaint(hwnd, &ps);
}

// Puts an image in its slot and answers the one it replaced.
template <class Handle>
LRESULT Replace(HWND hwnd, Handle* slot, Handle image) {
  Handle old = *slot;
  *slot = image;
  InvalidateRect(hwnd, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<StaticState>(hwnd);
  switch (message) {
    case WM_PAINT:
      // Without state, painting falls to ControlDefault.
      if (!s) break;
      Paint(hwnd, *s);
      return 0;
    case WM_ERASEBKGND: return 1;  // painted whole on WM_PAINT
    case STM_SETICON:
      if (!s) return 0;
      // STM_SETICON takes the handle in wParam, whereas STM_SETIMAGE takes the type in wParam and
      // the handle in lParam.
      return Replace(hwnd, &s->icon, reinterpret_cast<HICON>(wParam));
    case STM_GETICON: return s ? reinterpret_cast<LRESULT>(s->icon) : 0;
    case STM_SETIMAGE:
      if (!s) return 0;
      if (wParam == IMAGE_ICON) return Replace(hwnd, &s->icon, reinterpret_cast<HICON>(lParam));
      if (wParam == IMAGE_BITMAP) return Replace(hwnd, &s->bitmap, reinterpret_cast<HBITMAP>(lParam));
      // Image types other than icon and bitmap are ignored and answer 0.
      return 0;
    case STM_GETIMAGE:
      if (!s) return 0;
      if (wParam == IMAGE_ICON) return reinterpret_cast<LRESULT>(s->icon);
      if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(s->bitmap);
      return 0;
    case WM_SETTEXT: {
      LRESULT done = ControlDefault(hwnd, message, wParam, lParam, &MakeStatic);
      // The control is repainted whether or not the text was set.
      InvalidateRect(hwnd, nullptr, TRUE);
      return done;
    }
    case WM_SETFONT: {
      ControlDefault(hwnd, message, wParam, lParam, &MakeStatic);
      // A repaint happens only when the low word of lParam asks for a redraw.
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    // Enabling or disabling changes how text is drawn, so the whole control is repainted.
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONUP:
      // The click is reported when the pen is lifted, not when it goes down.
      if (StyleOf(hwnd) & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    default: break;
  }
  return ControlDefault(hwnd, message, wParam, lParam, &MakeStatic);
}

}  // namespace qor::controls
