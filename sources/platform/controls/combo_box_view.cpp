// The combo box's field: flat border, the chosen item's text (in the highlight colours while a
// drop-down list has the focus) and the arrow button at the right.
#include "combo_box_state.h"
#include "control_look.h"

#include <algorithm>

namespace qor::controls {
// A zero fieldHeight, the default, takes the height from the font; CB_SETITEMHEIGHT with -1 sets
// it, and FitField keeps the window at this height.
int ComboFieldHeight(const ComboState& s) {
  return s.fieldHeight > 0 ? s.fieldHeight : FontLineHeight(s.font) + ScaledPixels(6);
}

// The drop-down list's row height, which also rounds its room down to whole rows.
int ComboItemHeight(const ComboState& s) {
  return s.itemHeight > 0 ? s.itemHeight : FontLineHeight(s.font) + ScaledPixels(2);
}

// The button is at most 15 scaled pixels wide and inset by the border on all sides but the left;
// the edit field ends at its left edge.
RECT ComboButtonRect(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  const int border = ScaledPixels(1);
  const int width = std::min<int>(ScaledPixels(15), r.right - r.left);
  return RECT{r.right - width, r.top + border, r.right - border, r.bottom - border};
}

void PaintComboField(HWND hwnd, ComboState& s) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const bool enabled = IsWindowEnabled(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillControlBackground(dc, client, enabled);
  DrawFlatFrame(dc, client, s.focused || s.dropped, enabled);
  const RECT button = ComboButtonRect(hwnd);
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawDropArrow(dc, button, enabled);

  // An edit field draws its own text, so only the frame and button are painted under it.
  if (!s.edit) {
    const int inset = ScaledPixels(2);
    RECT text{client.left + inset, client.top + inset, button.left - inset / 2, client.bottom - inset};
    const bool highlighted = s.focused && !s.dropped && enabled;
    if (highlighted) FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    // The highlight fill keeps the original left edge, so it reaches one inset past the text.
    text.left += inset;
    if (s.selection >= 0)
      DrawRowText(dc, s.font, text, s.items[static_cast<size_t>(s.selection)].text,
                  GetSysColor(!enabled ? COLOR_GRAYTEXT : highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  }
  EndPaint(hwnd, &paint);
}

}  // namespace qor::controls
