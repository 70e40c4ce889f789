// What the item's layout makes room for, measured in its own fonts, and the drawing calls that
// keep the box of everything they draw.
#include "today_view.h"

#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "handset/screen_helpers.h"
#include "dib_ops.h"
#include "today_text.h"

#include <algorithm>

namespace {

// A moment of two-digit month, day, hour and minute, in the morning or the evening: the widest
// texts the clock shows.
SYSTEMTIME WidestMoment(bool evening) {
  SYSTEMTIME moment{};
  moment.wYear = 2026;
  moment.wMonth = 12;
  moment.wDay = 28;
  moment.wDayOfWeek = 1;
  moment.wHour = evening ? 22 : 10;
  moment.wMinute = 48;
  return moment;
}

}  // namespace

void CTodayView::PlaceText(HDC dc, LPCWSTR text, const RECT& rect, UINT format, int column, bool ellipsis) {
  if (!dc || !text || !*text) return;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int width = 0, height = 0;
  bool cut = false;
  if (ellipsis) {
    format |= DT_SINGLELINE;
    width = DrawTextEllipsis(dc, text, rect, format, true);
    height = metrics.tmHeight;
    SIZE whole{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &whole);
    cut = whole.cx > width;
  } else {
    RECT measured{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    DrawTextW(dc, text, -1, &measured, (format | DT_CALCRECT | DT_NOPREFIX) & ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM));
    width = measured.right - measured.left;
    height = measured.bottom - measured.top;
    RECT drawn = rect;
    DrawTextW(dc, text, -1, &drawn, format | DT_NOPREFIX);
  }
  RECT box{};
  if (format & DT_RIGHT) box.left = rect.right - width;
  else if (format & DT_CENTER) box.left = (rect.left + rect.right - width) / 2;
  else box.left = rect.left;
  box.right = box.left + width;
  const bool single = (format & DT_SINGLELINE) != 0;
  if (single && (format & DT_VCENTER)) box.top = (rect.top + rect.bottom - height) / 2;
  else if (single && (format & DT_BOTTOM)) box.top = rect.bottom - height;
  else box.top = rect.top;
  box.bottom = box.top + height;
  // The leading above the letters is no ink.
  if (metrics.tmInternalLeading < height) box.top += metrics.tmInternalLeading;
  m_boxes.push_back({BOX_TEXT, column, box, CString(text), cut});
}

void CTodayView::PlaceCell(const CSlicedBitmap& image, int cell, int x, int y, int column, bool doubled) {
  DrawCell(m_dib, image, cell, x, y, doubled);
  RECT ink = CellInk(image, cell, doubled);
  if (IsRectEmpty(&ink)) return;
  OffsetRect(&ink, x, y);
  m_boxes.push_back({BOX_PICTURE, column, ink, CString(), false});
}

namespace {

int MeasureText(HFONT font, LPCWSTR text) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cx;
}

}  // namespace

HFONT CTodayView::TwinOf(HFONT font) const {
  if (!font) return nullptr;
  return font == m_normalFont ? m_twinNormal : font == m_boldFont ? m_twinBold : font == m_smallFont ? m_twinSmall : nullptr;
}

// The room a text takes at this resolution or, scaled, at the other of the screen's shape,
// whichever is more: small letters are wider for their size, and a layout measured in either
// resolution alone would fit another number of days on the same shape.
int CTodayView::TextWidth(HFONT font, LPCWSTR text) const {
  const int own = MeasureText(font, text);
  const HFONT twin = TwinOf(font);
  if (!twin) return own;
  const int other = MeasureText(twin, text);
  return IsHiResScreen() ? std::max(own, 2 * other) : std::max(own, (other + 1) / 2);
}

int CTodayView::WidestDayName() const {
  int widest = 0;
  for (int day = 0; day < 7; ++day) widest = std::max(widest, TextWidth(m_smallFont, DayShortName(day)));
  return widest;
}

int CTodayView::ClockNeed(bool timeOnly) const {
  const int time = TimeView(), m = ScreenMetric(4, 2, 2), gap = ScreenMetric(2, 1, 1);
  if (time == TIME_NONE) return 0;
  const SYSTEMTIME morning = WidestMoment(false), evening = WidestMoment(true);
  auto timeWidth = [&](HFONT font) { return std::max(TextWidth(font, TimeText(morning)), TextWidth(font, TimeText(evening))); };
  if (IsMultiline()) return timeWidth(m_normalFont) + gap + m;
  if (time != TIME_LEFT || (IsAnalogueClock() && m_clockFace.IsLoaded())) return 0;
  const int date = timeOnly ? 0 : TextWidth(m_normalFont, DateText(evening, false));
  return m + std::max(timeWidth(m_boldFont), date) + gap;
}

RECT CTodayView::IconInk(const CSlicedBitmap& image, int size) const {
  if (image.IsLoaded() && image.CellWidth() == size) {
    const RECT ink = ImageInk(image);
    if (!IsRectEmpty(&ink)) return ink;
  }
  return RECT{0, 0, size, size};
}

bool CTodayView::IconOverHeader() const {
  return !HeaderAtBottom() && IsIconDrawn() && ViewMode() != VIEW_DETAILED && m_todayIcon.CellCount() != 0;
}

std::vector<int> CTodayView::TabEdges(int left, int right) const {
  const int count = GetFavoritesList().GetCount();
  std::vector<int> edges;
  if (count <= 0) return edges;
  const int current = CurrentCity();
  const int equal = (right - left) / count;
  int currentWidth = equal;
  if (const CFavoriteCity* city = GetFavoritesList().GetAt(current); city && count > 1) {
    const int m = ScreenMetric(4, 2, 2);
    // The first tab's name starts right of the Today icon when the icon covers it.
    const int start = current == 0 && IconOverHeader() ? std::max(m, IconColumnWidth() - left) : m;
    const int need = start + TextWidth(m_boldFont, city->GetDisplayName()) + m;
    // Every other tab keeps a sliver a pen can find.
    const int sliver = ScreenMetric(12, 8, 6);
    currentWidth = std::max(equal, std::min(need, right - left - (count - 1) * sliver));
  }
  const int others = count > 1 ? (right - left - currentWidth) / (count - 1) : 0;
  int x = left;
  for (int i = 0; i < count; ++i) {
    edges.push_back(x);
    x += i == current ? currentWidth : others;
  }
  edges.push_back(right);  // the last tab takes what the divisions leave
  return edges;
}
