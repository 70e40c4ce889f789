// Dialog units: a horizontal unit is a quarter of the font's average character width, a
// vertical one an eighth of its height.
#include "dialog_state.h"

namespace qor::dialogs {

SIZE FontBaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  static const char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{0, 0};
  GetTextExtentPoint32W(dc, kLetters, 52, &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  if (previous) SelectObject(dc, previous);
  DeleteDC(dc);
  SIZE units{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
  if (units.cx <= 0) units.cx = 1;
  if (units.cy <= 0) units.cy = 1;
  return units;
}

namespace {

// value * numerator / denominator, rounded half away from zero.
LONG Scale(LONG value, LONG numerator, LONG denominator) {
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  return static_cast<LONG>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits) {
  return RECT{Scale(units.left, baseUnits.cx, 4), Scale(units.top, baseUnits.cy, 8),
              Scale(units.right, baseUnits.cx, 4), Scale(units.bottom, baseUnits.cy, 8)};
}

}  // namespace qor::dialogs

LONG GetDialogBaseUnits() {
  SIZE units = qor::dialogs::FontBaseUnits(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  return MAKELONG(units.cx, units.cy);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  auto* state = qor::dialogs::StateOf(dialog);
  if (!state || !rect) return FALSE;
  *rect = qor::dialogs::DialogUnitsToPixels(*rect, state->baseUnits);
  return TRUE;
}
