// How buttons look: flat push buttons (a heavier frame for the default one, filled with the
// highlight while pressed), check boxes and radio buttons with their box or circle beside the
// text, and group boxes; grey when disabled, a dotted focus rectangle when focused.
#include "button_control.h"
#include "control_look.h"

#include <algorithm>
#include <cmath>

namespace qor::controls {
namespace {

constexpr int kBoxSide96 = 13;  // check box and radio circle
constexpr int kTextGap96 = 4;   // between the box and the text

COLORREF InkColor(bool enabled) { return GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT); }

void DrawFocus(HDC hdc, RECT r) {
  // The focus rectangle inverts: drawn over a settled picture, it is seen on any colour.
  if (r.right - r.left > 2 && r.bottom - r.top > 2) DrawFocusRect(hdc, &r);
}

void PaintPushButton(HWND hwnd, HDC hdc, const ButtonState& s, DWORD style, bool enabled) {
  RECT client{};
  GetClientRect(hwnd, &client);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_BTNFACE));
  HBRUSH face = AskParentForColors(hwnd, hdc, WM_CTLCOLORBTN, COLOR_BTNFACE);
  if (s.pushed && enabled) {
    FillRect(hdc, &client, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    FillRect(hdc, &client, face);
  }
  const bool isDefault = ButtonType(style) == BS_DEFPUSHBUTTON;
  const int frame = isDefault && enabled ? ScaledPixels(2) : 1;
  DrawOutline(hdc, client, frame, InkColor(enabled));
  RECT text = client;
  InflateRect(&text, -(frame + ScaledPixels(2)), -(frame + ScaledPixels(1)));
  UINT format = DT_CENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
  DrawControlText(hdc, hwnd, text, format, enabled);
  if (s.focused && enabled) {
    RECT focus = client;
    InflateRect(&focus, -(frame + ScaledPixels(1)), -(frame + ScaledPixels(1)));
    DrawFocus(hdc, focus);
  }
}

// A filled disc of `diameter` with its top left corner at `x`, `y`, by rows.
void FillDisc(HDC hdc, int x, int y, int diameter, COLORREF color) {
  if (diameter <= 0) return;
  double r = diameter / 2.0;
  for (int row = 0; row < diameter; ++row) {
    double dy = row + 0.5 - r;
    double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    int left = x + static_cast<int>(std::lround(r - half)), right = x + static_cast<int>(std::lround(r + half));
    FillColor(hdc, RECT{left, y + row, right, y + row + 1}, color);
  }
}

void PaintCheckOrRadio(HWND hwnd, HDC hdc, const ButtonState& s, DWORD style, bool enabled) {
  RECT client{};
  GetClientRect(hwnd, &client);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_STATIC));
  FillRect(hdc, &client, AskParentForColors(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_STATIC));
  const UINT type = ButtonType(style);
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  const int side = std::min<int>(ScaledPixels(kBoxSide96), client.bottom - client.top);
  const bool boxRight = (style & BS_LEFTTEXT) != 0;
  RECT box{boxRight ? client.right - side : client.left, client.top + (client.bottom - client.top - side) / 2, 0, 0};
  box.right = box.left + side;
  box.bottom = box.top + side;
  const COLORREF ink = InkColor(enabled);
  const COLORREF field = GetSysColor(s.pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
  const int line = 1;
  if (radio) {
    FillDisc(hdc, box.left, box.top, side, ink);
    FillDisc(hdc, box.left + line, box.top + line, side - 2 * line, field);
    if (s.check) {
      int inset = std::max(line + 1, side / 4);
      FillDisc(hdc, box.left + inset, box.top + inset, side - 2 * inset, ink);
    }
  } else {
    FillColor(hdc, box, field);
    DrawOutline(hdc, box, line, ink);
    if (s.check) {
      RECT mark = box;
      InflateRect(&mark, -ScaledPixels(2), -ScaledPixels(2));
      COLORREF old = SetTextColor(hdc, s.check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : ink);
      DrawCheckMark(hdc, mark);
      SetTextColor(hdc, old);
    }
  }
  const int gap = ScaledPixels(kTextGap96);
  RECT text = client;
  if (boxRight) text.right = box.left - gap;
  else text.left = box.right + gap;
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
  DrawControlText(hdc, hwnd, text, format, enabled);
  if (s.focused && enabled) {
    RECT focus = MeasureControlText(hdc, hwnd, text, format);
    InflateRect(&focus, ScaledPixels(1), 0);
    IntersectRect(&focus, &focus, &client);
    DrawFocus(hdc, focus);
  }
}

void PaintGroupBox(HWND hwnd, HDC hdc, DWORD /*style*/, bool enabled) {
  RECT client{};
  GetClientRect(hwnd, &client);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_STATIC));
  // Only the frame and the title: the controls inside the box draw themselves over its middle.
  HBRUSH background = AskParentForColors(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_STATIC);
  const int indent = ScaledPixels(6), pad = ScaledPixels(2);
  RECT label{client.left + indent + pad, client.top, client.right - indent - pad, client.bottom};
  RECT extent = MeasureControlText(hdc, hwnd, label, DT_SINGLELINE | DT_LEFT);
  // The frame's top runs through the middle of the title.
  RECT frame = client;
  frame.top += (extent.bottom - extent.top) / 2;
  DrawOutline(hdc, frame, 1, InkColor(enabled));
  if (extent.right > extent.left) {
    RECT gap{extent.left - pad, extent.top, std::min(extent.right + pad, label.right + pad), extent.bottom};
    FillRect(hdc, &gap, background);
    DrawControlText(hdc, hwnd, label, DT_SINGLELINE | DT_LEFT, enabled);
  }
}

}  // namespace

void PaintButton(HWND hwnd, HDC hdc, const ButtonState& state) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  switch (ButtonType(style)) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: PaintPushButton(hwnd, hdc, state, style, enabled); break;
    case BS_GROUPBOX: PaintGroupBox(hwnd, hdc, style, enabled); break;
    default: PaintCheckOrRadio(hwnd, hdc, state, style, enabled); break;
  }
}

}  // namespace qor::controls
