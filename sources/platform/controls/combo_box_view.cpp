// The combo box's field: flat border, the chosen item's text (in the highlight colours while a
// drop-down list has the focus) and the arrow button at the right.
#include "combo_box_state.h"

#include <algorithm>

namespace qor::controls {
namespace {

// A filled triangle pointing down, centred in `r`, drawn a row at a time.
void DrawArrow(HDC dc, const RECT& r, COLORREF colour) {
  const int half = std::max(2, static_cast<int>(std::min(r.right - r.left, r.bottom - r.top)) / 4);
  const int cx = (r.left + r.right) / 2, top = (r.top + r.bottom) / 2 - half / 2;
  HBRUSH brush = CreateSolidBrush(colour);
  for (int row = 0; row < half; ++row) {
    const RECT line{cx - half + row, top + row, cx + half - row, top + row + 1};
    FillRect(dc, &line, brush);
  }
  DeleteObject(brush);
}

}  // namespace

int ComboFieldHeight(const ComboState& s) {
  return s.fieldHeight > 0 ? s.fieldHeight : FontLineHeight(s.font) + ScaledForDevice(6);
}

int ComboItemHeight(const ComboState& s) {
  return s.itemHeight > 0 ? s.itemHeight : FontLineHeight(s.font) + ScaledForDevice(2);
}

RECT ComboButtonRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  const int border = ScaledForDevice(1);
  const int width = std::min<int>(ScaledForDevice(15), r.right - r.left);
  return RECT{r.right - width, r.top + border, r.right - border, r.bottom - border};
}

void PaintComboField(HWND hwnd, ComboState& s) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const bool enabled = IsWindowEnabled(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  DrawControlBorder(dc, client, s.focused || s.dropped);
  const RECT button = ComboButtonRect(hwnd);
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawArrow(dc, button, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));

  if (!s.edit) {
    const int inset = ScaledForDevice(2);
    RECT text{client.left + inset, client.top + inset, button.left - inset / 2, client.bottom - inset};
    const bool highlighted = s.focused && !s.dropped && enabled;
    if (highlighted) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    text.left += inset;
    if (s.selection >= 0)
      DrawRowText(dc, s.font, text, s.items[static_cast<size_t>(s.selection)].text,
                  GetSysColor(!enabled ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
  EndPaint(hwnd, &paint);
}

}  // namespace qor::controls
