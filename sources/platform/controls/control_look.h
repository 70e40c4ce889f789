// The device's flat look, shared by every drawn control so that they all look alike: colours
// from the theme (GetSysColor), a 1-pixel frame, plain fills, text in the control's font, and
// the small glyphs (arrows, check mark). Sizes are given for a 96-dpi screen and scaled to the
// device's dots per inch.
#pragma once

#include <win/gdi.h>
#include <win/window.h>

namespace qor::controls {

// A length in pixels on a 96-dpi screen, in pixels of the device's screen (rounded).
int ScaledPixels(int px96);

// Fills a rectangle with one colour.
void FillColor(HDC hdc, const RECT& rect, COLORREF color);

// The control's border: 1 pixel of COLOR_WINDOWFRAME; a focused control's border is drawn in
// COLOR_HIGHLIGHT and as thick as one 96-dpi pixel; a disabled one in COLOR_GRAYTEXT.
void DrawFlatFrame(HDC hdc, const RECT& rect, bool focused, bool enabled);

// A rectangle's outline of `thickness` pixels in `color`, drawn inside the rectangle.
void DrawOutline(HDC hdc, const RECT& rect, int thickness, COLORREF color);

// The field behind a control's content: COLOR_WINDOW, or COLOR_BTNFACE when disabled.
void FillControlBackground(HDC hdc, const RECT& rect, bool enabled);

// The font a control draws with: the one it was given by WM_SETFONT, else the system font.
HFONT ControlFont(HWND hwnd);

// The control's window text in its font, transparent, with DrawText's `dtFlags`. Enabled text
// keeps the DC's text colour (set by the caller, or by the parent's WM_CTLCOLOR answer);
// disabled text is COLOR_GRAYTEXT.
void DrawControlText(HDC hdc, HWND hwnd, const RECT& rect, UINT dtFlags, bool enabled);

// Where DrawControlText would put the control's text: the rectangle DrawText's DT_CALCRECT
// gives, moved as DT_CENTER / DT_RIGHT / DT_VCENTER (with DT_SINGLELINE) would move it.
RECT MeasureControlText(HDC hdc, HWND hwnd, const RECT& rect, UINT dtFlags);

enum class ArrowDirection { Up, Down, Left, Right };

// A solid triangle centred in `rect`, pointing `direction`, in COLOR_BTNTEXT (COLOR_GRAYTEXT
// when disabled). Its base is about half the rectangle's smaller side.
void DrawArrow(HDC hdc, const RECT& rect, ArrowDirection direction, bool enabled);
// The same in `color` (for an arrow on a pressed, highlighted part).
void DrawArrow(HDC hdc, const RECT& rect, ArrowDirection direction, COLORREF color);

// The arrow of a drop-down (a combo box's button): a downward arrow.
void DrawDropArrow(HDC hdc, const RECT& rect, bool enabled);

// A tick filling most of `rect`, in the DC's text colour.
void DrawCheckMark(HDC hdc, const RECT& rect);

// The colours the parent chose for a control through WM_CTLCOLORSTATIC / WM_CTLCOLORBTN (or
// whichever `message`): the parent may set the DC's colours and answer a brush to fill with.
// Without an answer the brush is the system colour brush of `fallbackColor`.
HBRUSH AskParentForColors(HWND hwnd, HDC hdc, UINT message, int fallbackColor);

}  // namespace qor::controls
