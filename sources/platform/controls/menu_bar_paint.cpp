// How the menu bar looks: the shell's dark band (as the task bar at the top), one button per
// soft key with its text centred in white, grey when the button is disabled, the pressed button
// in the highlight colour, thin dividers between buttons.
#include "control_look.h"
#include "menu_bar.h"

#include <win/system_info.h>

#include <algorithm>

namespace qor::controls {
namespace {

// The band's gradient ends: kTop is the colour at the bar's top edge, kBottom the colour at its
// bottom edge.
constexpr COLORREF kTop = RGB(52, 56, 68), kBottom = RGB(8, 8, 12);
constexpr COLORREF kText = RGB(255, 255, 255), kGreyText = RGB(128, 132, 140), kDivider = RGB(90, 94, 106);

void FillBand(HDC hdc, const RECT& r) {
  // GradientFill takes 16-bit colour channels, so each 8-bit channel is shifted into the high
  // byte; vertex 0 is the top-left corner and vertex 1 the bottom-right.
  TRIVERTEX v[2] = {{r.left, r.top, static_cast<COLOR16>(GetRValue(kTop) << 8), static_cast<COLOR16>(GetGValue(kTop) << 8),
                     static_cast<COLOR16>(GetBValue(kTop) << 8), 0},
                    {r.right, r.bottom, static_cast<COLOR16>(GetRValue(kBottom) << 8),
                     static_cast<COLOR16>(GetGValue(kBottom) << 8), static_cast<COLOR16>(GetBValue(kBottom) << 8), 0}};
  // With GRADIENT_FILL_RECT_V the colour runs from vertex 0's at the top to vertex 1's at the
  // bottom, and stays the same across each row.
  GRADIENT_RECT g{0, 1};
  GradientFill(hdc, v, 2, &g, 1, GRADIENT_FILL_RECT_V);
}

HFONT MakeBarFont() {
  LOGFONTW lf{};
  // A negative height asks for a character height of 12 scaled pixels rather than a cell height.
  lf.lfHeight = -ScaledPixels(12);
  lf.lfWeight = FW_BOLD;
  const char16_t face[] = u"Tahoma";
  // The copy includes the literal's terminating zero, so the face name is properly ended in
  // lfFaceName.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

}  // namespace

// Scales 26 pixels at 96 dpi to the screen's dpi, rounding to the nearest pixel because 48 is half
// of 96: dpiY 96 gives 2544/96 = 26, and dpiY 130 gives 3428/96 = 35.
int MenuBarHeight() { return (26 * qor::device_settings::Current().dpiY + 48) / 96; }

std::vector<RECT> MenuBarButtonRects(const MenuBarState& state, const RECT& client) {
  std::vector<RECT> rects(state.buttons.size(), RECT{0, 0, 0, 0});
  int shown = 0;
  // Separators, like hidden buttons, take no share of the width and keep an empty rectangle.
  for (const MenuBarButton& b : state.buttons)
    if (!(b.state & TBSTATE_HIDDEN) && !(b.style & TBSTYLE_SEP)) ++shown;
  if (!shown) return rects;
  const int width = client.right - client.left;
  int at = 0;
  for (size_t i = 0; i < state.buttons.size(); ++i) {
    const MenuBarButton& b = state.buttons[i];
    if ((b.state & TBSTATE_HIDDEN) || (b.style & TBSTYLE_SEP)) continue;
    // Each edge comes from the running index rather than a fixed step, so neighbours share edges
    // and rounding leaves no gap: width 100 with 3 shown gives 0-33, 33-66 and 66-100.
    rects[i] = RECT{client.left + width * at / shown, client.top, client.left + width * (at + 1) / shown, client.bottom};
    ++at;
  }
  return rects;
}

void PaintMenuBar(HDC hdc, const MenuBarState& state, const RECT& client) {
  if (state.customBackground)
    FillColor(hdc, client, state.background);
  else
    FillBand(hdc, client);
  // The font is made for each paint and deleted at the end, only after the old font is selected
  // back, so it is not deleted while the DC still holds it.
  HFONT font = MakeBarFont();
  HGDIOBJ oldFont = SelectObject(hdc, font);
  SetBkMode(hdc, TRANSPARENT);
  const auto rects = MenuBarButtonRects(state, client);
  bool first = true;
  for (size_t i = 0; i < state.buttons.size(); ++i) {
    const RECT& r = rects[i];
    // Skips the empty rectangles that MenuBarButtonRects gives hidden buttons and separators.
    if (r.right <= r.left) continue;
    const MenuBarButton& b = state.buttons[i];
    // Every shown button but the first gets a one-pixel divider at its left edge, inset a quarter
    // of the height at top and bottom: a 26-pixel bar draws it from top+6 to bottom-6.
    if (!first) {
      int inset = (r.bottom - r.top) / 4;
      FillColor(hdc, RECT{r.left, r.top + inset, r.left + 1, r.bottom - inset}, kDivider);
    }
    first = false;
    // Filled after the divider, so the pressed button's highlight covers its divider.
    if (static_cast<int>(i) == state.pressed) FillColor(hdc, r, GetSysColor(COLOR_HIGHLIGHT));
    if (b.text.empty()) continue;
    SetTextColor(hdc, b.Enabled() ? kText : kGreyText);
    RECT text = r;
    // The text keeps a scaled 4-pixel margin on each side, and DT_END_ELLIPSIS cuts it with an
    // ellipsis when it does not fit.
    InflateRect(&text, -ScaledPixels(4), 0);
    DrawTextW(hdc, b.text.c_str(), static_cast<int>(b.text.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
  }
  SelectObject(hdc, oldFont);
  DeleteObject(font);
}

}  // namespace qor::controls
