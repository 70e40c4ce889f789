// One band per city: the clock, then the day columns of the view mode with their condition
// icons and temperatures, or the city's status while it has no forecast.
#include "today_view.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"
#include "today_globals.h"
#include "today_text.h"

#include <algorithm>

namespace {

// One day's or day part's values for painting: the sky code that picks an icon cell, whether night
// and day temperatures were found, those two temperatures and the weekday. With no source, every
// field keeps its zero or false default, so a missing day paints icon cell 0 and no temperatures.
struct DAY_VALUES {
  int code = 0;
  bool hasTemperature = false;
  INT32 night = 0, day = 0;
  int weekday = 0;
};

// A null info returns the defaults. The sky code is the kind's value at index 0 and is kept only
// when GetValue succeeds. The temperatures come from GetNightDayValues in the units set in the
// client config. The weekday is whatever wDayOfWeek the info's date carries.
DAY_VALUES ValuesOf(IWeatherInfo* info) {
  DAY_VALUES values;
  if (!info) return values;
  INT32 code = 0;
  if (info->GetValue(TODAY_KIND_SKY, 0, &code)) values.code = code;
  values.hasTemperature = GetNightDayValues(info, TODAY_KIND_TEMPERATURE, GetClientConfig().m_dwUnits, values.night, values.day);
  SYSTEMTIME date{};
  info->GetDate(&date);
  values.weekday = date.wDayOfWeek;
  return values;
}

// Builds a temporary WeatherInfo, merges the day's parts into it and reads it with ValuesOf. The
// weekday is then worked out again from the day's own date. The AddRef and Release pair holds the
// object only for this call. If the object cannot be created, the result is all defaults.
DAY_VALUES ValuesOfDay(const CDayParts& day) {
  auto* info = GetWeatherGlobals().CreateObjectAs<IWeatherInfo>(u"WeatherInfo");
  if (!info) return {};
  info->AddRef();
  day.MergeToDay(info);
  DAY_VALUES values = ValuesOf(info);
  SYSTEMTIME date{};
  // The day's own date comes first. Without one, part 0's date is used if that part exists; the ",
  // true" lets that branch count whatever GetDate returned. With neither, the weekday from
  // ValuesOf stays.
  if (day.GetDate(date) || (day.Part(0) && (day.Part(0)->GetDate(&date), true))) {
    SYSTEMTIME normalised = date;
    FILETIME file{};
    // The round trip through FILETIME recomputes wDayOfWeek from the year, month and day, whatever
    // the field held before. If either conversion fails, the earlier weekday is kept.
    if (SystemTimeToFileTime(&normalised, &file) && FileTimeToSystemTime(&file, &normalised)) values.weekday = normalised.wDayOfWeek;
  }
  info->Release();
  return values;
}

// For example, -3 gives "-3°" and 21 gives "21°".
CString Degrees(INT32 value) {
  CString text;
  text.Format(u"%d\u00B0", static_cast<int>(value));
  return text;
}

// Indexed by a stored forecast's status. PaintRow translates an entry and shows it only for
// statuses 0 to 14 while a row has no forecast; any other status shows nothing.
const WCHAR* const kStatusMessages[15] = {
    u"Weather data is not ready",      u"Error downloading data from site",
    u"No data downloaded",             u"No data to show. Probably wrong date",
    u"Error compiling weather template", u"Error executing weather template",
    u"Invalid city code",              u"No Internet connection",
    u"No response from server",        u"Obsolete data on the server",
    u"User cancel",                    u"Internal error",
    u"No password entered",            u"Invalid password entered",
    u"Invalid URL format"};

}  // namespace

// Gives the pixel width that a temperature column needs. It starts from a two-digit sample and
// widens to the widest real temperature among the visible rows' cached day tables. With pair set,
// it measures "night°/day°" as one text; otherwise it measures night and day separately and keeps
// the larger. Cities without a cached table are skipped, as are days without data or without
// temperatures.
int CTodayView::WidestTemperature(bool pair) const {
  // At least two digits' room, so that the columns stay as they are for most forecasts. The
  // tables are read as the last render built them: building one here could announce it.
  int widest = TextWidth(m_smallFont, pair ? u"88\u00B0/88\u00B0" : u"88\u00B0");
  for (int row = 0; row < VisibleRows(); ++row) {
    const CFavoriteCity* city = const_cast<CTodayView*>(this)->Favorites().GetAt(RowCity(row));
    const auto found = city ? m_dayTables.find(city->id) : m_dayTables.end();
    if (found == m_dayTables.end()) continue;
    const DayTable& table = *found->second;
    for (int i = 0; i < kDayTableDays; ++i) {
      if (!table[i].HasData()) continue;
      const DAY_VALUES values = ValuesOfDay(table[i]);
      if (!values.hasTemperature) continue;
      if (pair) {
        widest = std::max(widest, TextWidth(m_smallFont, Degrees(values.night) + u"/" + Degrees(values.day)));
      } else {
        widest = std::max({widest, TextWidth(m_smallFont, Degrees(values.night)), TextWidth(m_smallFont, Degrees(values.day))});
      }
    }
  }
  return widest;
}

// A text right-aligned at the day column's right edge, single line, vertically centred in a band.
void CTodayView::Band(HDC dc, const CString& text, int left, int top, int height, int column) {
  PlaceText(dc, text, RECT{left, top, left + m_columnWidth, top + height}, DT_RIGHT | DT_SINGLELINE | DT_VCENTER, column);
}

// Where a day column's icon goes: what it paints starts a gap right of the column's left edge
// (the texts are right-aligned at the column's right edge).
int CTodayView::IconLeft(int columnLeft) const { return columnLeft + ScreenMetric(2, 1, 1) - m_weatherInk.left; }

// Centres a block of m_dayBlockWidth inside the day column. For example, a column of 60 and a
// block of 40 start the block 10 to the right of the column's left edge. A block wider than the
// column gets no offset, and a width of 0 or less means the column's own left edge.
int CTodayView::DayBlockLeft(int columnLeft) const {
  return m_dayBlockWidth > 0 ? columnLeft + std::max(0, (m_columnWidth - m_dayBlockWidth) / 2) : columnLeft;
}

// In multiline mode, each visible row gets a fixed-height strip, and every second row is flagged
// odd for shading. Otherwise a single row fills the whole area, but only for view modes whose
// value is at most VIEW_DETAILED; any other mode paints nothing here.
void CTodayView::PaintRows(bool imagePass, int left, int top, int right, int bottom) {
  if (IsMultiline()) {
    const int rowHeight = ScreenMetric(44, 29, 22);
    for (int r = 0; r < VisibleRows(); ++r)
      PaintRow(imagePass, RECT{left, top + r * rowHeight, right, top + (r + 1) * rowHeight}, r, r % 2 == 1);
    return;
  }
  if (ViewMode() <= VIEW_DETAILED) PaintRow(imagePass, RECT{left, top, right, bottom}, 0, false);
}

// Each call paints one pass. With imagePass set, it draws selection marks, shading and icons;
// without it, it draws texts, clocks and status messages. It returns early when the weather module
// is missing or the row has no city.
void CTodayView::PaintRow(bool imagePass, RECT rect, int row, bool odd) {
  CFavoriteCity* city = Favorites().GetAt(RowCity(row));
  if (!GetWeatherGlobals().GetModule() || !city) return;
  DayTable* table = GetDayTable(RowCity(row));
  bool hasData = false;
  // A row has data when any of its first min(m_dayColumns, kDayTableDays) days holds data. Without
  // a table, it never does.
  for (int i = 0; table && i < std::min(m_dayColumns, kDayTableDays); ++i) hasData = hasData || (*table)[i].HasData();
  // A multiline row highlights as a whole when it is the selected row. A single row highlights
  // only while it shows a status instead of a forecast; with a forecast, the selection marks one
  // day column instead.
  const bool highlighted = IsMultiline() ? m_selected && row == m_selectedRow : m_selected && !m_headerFocused && !hasData;
  HDC dc = m_memory.DC();
  if (imagePass && highlighted) MarkSelection(rect);
  if (!imagePass) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, highlighted ? m_selectedTextColour : m_textColour);
  }
  const int m = ScreenMetric(4, 2, 2);
  // Only a single row places its clock here. TIME_TOP takes a band off the top and TIME_LEFT takes
  // ClockWidth off the left, and the rest of the row then uses what is left. Any other time view
  // draws no clock in this place.
  if (!IsMultiline()) {
    if (TimeView() == TIME_TOP) {
      const int band = ScreenMetric(40, 26, 20);
      PaintClock(imagePass, dc, RECT{rect.left, rect.top, rect.right, rect.top + band}, *city);
      rect.top += band;
    } else if (TimeView() == TIME_LEFT) {
      PaintClock(imagePass, dc, RECT{rect.left, rect.top, rect.left + ClockWidth(), rect.bottom}, *city);
      rect.left += ClockWidth();
    }
  }
  const CComPtr<IWeatherData> stored = city->GetWeatherData(0);
  // Without stored data the status is 0, so the first message shows unless a download is running.
  const int status = stored ? stored->GetStatus() : 0;
  if (!imagePass && !hasData) {
    HGDIOBJ old = SelectObject(dc, m_normalFont);
    // A running download takes the place of any status message.
    const WCHAR* message = m_downloading ? u"Downloading..." : status >= 0 && status <= 14 ? kStatusMessages[status] : nullptr;
    if (message) {
      const CString text = GetLocalizer().Translate(message);
      if (IsMultiline()) {
        // In multiline mode the message sits where the day columns would start: right of the name
        // and clock, with the same left edge the day loop uses.
        RECT box{rect.left + ScreenMetric(120, 80, 60) + ClockWidth(), rect.top, rect.right, rect.bottom};
        PlaceText(dc, text, box, DT_CENTER | DT_VCENTER, -1, true);
      } else {
        // Measures the word-wrapped text at the row's width, then centres a box of that size. For
        // example, a 240 by 80 rect and a 100 by 16 text give the box 70,32 to 170,48.
        RECT measured = rect;
        DrawTextW(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        const int w = measured.right - measured.left, h = measured.bottom - measured.top;
        RECT box{(rect.left + rect.right - w) / 2, (rect.top + rect.bottom - h) / 2, 0, 0};
        box.right = box.left + w;
        box.bottom = box.top + h;
        PlaceText(dc, text, box, DT_CENTER | DT_WORDBREAK, -1);
      }
    }
    SelectObject(dc, old);
  }
  const bool columnSelected = m_selected && !m_headerFocused;
  if (IsMultiline()) {
    // Odd rows that are not highlighted get their image pixels scaled, so neighbouring rows look
    // different.
    if (imagePass && odd && !highlighted) ScaleDibRect(m_dib, rect, 140);
    if (!imagePass) {
      HGDIOBJ old = SelectObject(dc, m_normalFont);
      PlaceText(dc, city->GetDisplayName(), RECT{rect.left + m, rect.top, rect.left + m + ScreenMetric(112, 74, 56), rect.bottom}, DT_VCENTER, -1, true);
      const int clockLeft = rect.left + ScreenMetric(118, 78, 59);
      // The multiline clock is drawn in the text pass only, a small gap narrower than ClockWidth.
      PaintClock(false, dc, RECT{clockLeft, rect.top, clockLeft + ClockWidth() - ScreenMetric(2, 1, 1), rect.bottom}, *city);
      SelectObject(dc, old);
    }
    // Rows without a forecast stop after their name and clock.
    if (!hasData || !table) return;
    // The font is swapped only in the text pass. A null old handle marks the image pass, so
    // nothing is restored there.
    HGDIOBJ old = imagePass ? nullptr : SelectObject(dc, m_smallFont);
    const int left = rect.left + ScreenMetric(120, 80, 60) + ClockWidth();
    for (int i = 0; i < m_dayColumns; ++i) {
      const int x = left + i * m_columnWidth;
      const DAY_VALUES values = ValuesOfDay((*table)[i]);
      if (imagePass) {
        PlaceCell(m_weatherIcons, values.code, IconLeft(x), rect.top + m, i);
      } else if (values.hasTemperature) {
        const int band = ScreenMetric(20, 13, 10), textLeft = x;
        // When night and day are equal, one value is centred in the full height below the margin.
        // Otherwise night takes the top band and day takes the rest.
        if (values.night == values.day) {
          Band(dc, Degrees(values.day), textLeft, rect.top + m, rect.bottom - rect.top - m, i);
        } else {
          Band(dc, Degrees(values.night), textLeft, rect.top + m, band, i);
          Band(dc, Degrees(values.day), textLeft, rect.top + m + band, rect.bottom - rect.top - m - band, i);
        }
      }
    }
    if (old) SelectObject(dc, old);
    return;
  }
  // A single row also needs the city's stored data before it paints any days.
  if (!stored || !hasData || !table) return;
  if (ViewMode() == VIEW_DETAILED) {
    PaintDetailed(imagePass, rect, *table);
    return;
  }
  HGDIOBJ old = imagePass ? nullptr : SelectObject(dc, m_smallFont);
  const int cellTop = rect.top + m;
  for (int i = 0; i < m_dayColumns; ++i) {
    const int x = rect.left + i * m_columnWidth;
    const DAY_VALUES values = ValuesOfDay((*table)[i]);
    const CString dayName = DayShortName(values.weekday);
    const int block = DayBlockLeft(x);
    int textLeft = x;
    // Worked example: block 100, block width 50, column 60, iconRight 130, widest temperature 20,
    // name 25, Normal mode. That gives right = 130 + 25 = 155, capped at 150, so textLeft is 90
    // and the texts end at 150.
    if (m_dayBlockWidth > 0 && !imagePass) {
      // The texts end right of the day's own icon by what its widest text needs (its day name's
      // too in Normal; in Narrow the name may reach under the icon), within the day's block: a
      // short temperature stands by its icon, not at the far end by the next day's. Band and the
      // name take a column's width to there.
      const bool iconKnown = m_weatherIconsSize == m_iconSize;
      const RECT ink = CellInk(m_weatherIcons, values.code, false);
      // An icon cell with empty ink falls back to the common right ink edge.
      const int iconRight = IconLeft(block) + static_cast<int>(IsRectEmpty(&ink) ? m_weatherInk.right : ink.right);
      int temperatures = 0;
      if (values.hasTemperature)
        temperatures = std::max(TextWidth(m_smallFont, Degrees(values.night)), TextWidth(m_smallFont, Degrees(values.day)));
      const int name = TextWidth(m_smallFont, dayName);
      // Narrow without temperatures: the name stands by the icon where they would.
      int right = ViewMode() == VIEW_NORMAL || !values.hasTemperature
                      ? iconRight + std::max(temperatures, name)
                      : std::max(iconRight + temperatures, block + ScreenMetric(2, 1, 1) + name);
      // When the loaded icon size differs from m_iconSize, the cell's ink cannot be measured
      // against it, so the texts end at the block's right end.
      if (!iconKnown) right = block + m_dayBlockWidth;
      textLeft = std::min(right, block + m_dayBlockWidth) - m_columnWidth;
    }
    if (imagePass) {
      // The selected day column is marked only while the rows, not the header, hold focus.
      if (columnSelected && i == m_selectedDay) MarkSelection(RECT{x, rect.top, x + m_columnWidth, rect.bottom});
      // Wide mode centres the icon in its column; the other modes put it at the block's icon
      // position.
      const int iconX = ViewMode() == VIEW_WIDE ? x + (m_columnWidth - m_iconSize) / 2 : IconLeft(block);
      PlaceCell(m_weatherIcons, values.code, iconX, cellTop, i);
      continue;
    }
    switch (ViewMode()) {
      case VIEW_NORMAL: {
        // The day name fills the first band. A single temperature spans the next two bands, or
        // night and day take one band each.
        const int band = ScreenMetric(24, 16, 12);
        Band(dc, dayName, textLeft, cellTop, band, i);
        if (!values.hasTemperature) break;
        if (values.night == values.day) {
          Band(dc, Degrees(values.day), textLeft, cellTop + band, 2 * band, i);
        } else {
          Band(dc, Degrees(values.night), textLeft, cellTop + band, band, i);
          Band(dc, Degrees(values.day), textLeft, cellTop + 2 * band, band, i);
        }
        break;
      }
      case VIEW_WIDE: {
        // One centred multi-line text under the icon: the day name, then "n°" or "night°/day°".
        CString text = dayName;
        if (values.hasTemperature) {
          if (values.night == values.day) text.AppendFormat(u"\n%d\u00B0", static_cast<int>(values.day));
          else text.AppendFormat(u"\n%d\u00B0/%d\u00B0", static_cast<int>(values.night), static_cast<int>(values.day));
        }
        PlaceText(dc, text, RECT{x, cellTop + m + m_iconSize, x + m_columnWidth, rect.bottom}, DT_CENTER, i);
        break;
      }
      case VIEW_NARROW: {
        // Temperatures come first in a big band, split into two small bands when night and day
        // differ. The name follows below them; without temperatures, the name moves up to the
        // cell's top.
        const int big = ScreenMetric(40, 26, 20), band = ScreenMetric(20, 13, 10);
        int y = cellTop;
        if (values.hasTemperature) {
          if (values.night == values.day) {
            Band(dc, Degrees(values.day), textLeft, y, big, i);
          } else {
            Band(dc, Degrees(values.night), textLeft, y, band, i);
            Band(dc, Degrees(values.day), textLeft, y + band, band, i);
          }
          y += big;
        }
        PlaceText(dc, dayName, RECT{textLeft, y, textLeft + m_columnWidth, y + band}, DT_RIGHT | DT_TOP | DT_SINGLELINE, i);
        break;
      }
      default: break;
    }
  }
  if (old) SelectObject(dc, old);
}

// Paints Detailed mode. The lower area holds one column per day, with dividers, name and
// temperatures. The upper band shows the last m_partColumns day parts of the selected day. In the
// image pass, days other than the selected one are dimmed, the selected one is marked while the
// rows are focused, and icons are placed. In the text pass, lines and texts are drawn with a pen
// created here and deleted at the end.
void CTodayView::PaintDetailed(bool imagePass, RECT rect, DayTable& table) {
  HDC dc = m_memory.DC();
  const int m = ScreenMetric(4, 2, 2);
  const int upper = ScreenMetric(80, 53, 40), dayTop = rect.top + m + ScreenMetric(76, 50, 38);
  const bool rowsFocused = m_selected && !m_headerFocused;
  const bool hiRes = IsHiResScreen() != FALSE;
  HPEN pen = imagePass ? nullptr : CreatePen(PS_SOLID, 1, m_lineColour);
  HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
  HGDIOBJ oldFont = imagePass ? nullptr : SelectObject(dc, m_smallFont);
  // On high-resolution screens, each line is drawn twice, one pixel apart, so it is two pixels
  // thick.
  auto line = [&](int x0, int y0, int x1, int y1, bool vertical) {
    for (int d = 0; d <= (hiRes ? 1 : 0); ++d) {
      MoveToEx(dc, x0 + (vertical ? d : 0), y0 + (vertical ? 0 : d), nullptr);
      LineTo(dc, x1 + (vertical ? d : 0), y1 + (vertical ? 0 : d));
    }
  };
  // Each day between dividers, the last closed by one of its own short of the item's edge; the
  // texts end a margin before the next divider.
  auto band = [&](const CString& text, int x, int top, int height, int column) {
    PlaceText(dc, text, RECT{x, top, x + m_columnWidth - m, top + height}, DT_RIGHT | DT_SINGLELINE | DT_VCENTER, column);
  };
  for (int i = 0; i < m_dayColumns; ++i) {
    const int x = rect.left + i * m_columnWidth;
    const int right = x + m_columnWidth;
    const DAY_VALUES values = ValuesOfDay(table[i]);
    const int textLeft = x;
    if (imagePass) {
      const RECT column{x, dayTop, right, rect.bottom};
      if (i != m_selectedDay) ScaleDibRect(m_dib, column, 85);
      else if (rowsFocused) MarkSelection(column);
      PlaceCell(m_weatherIcons, values.code, IconLeft(x), dayTop + ScreenMetric(8, 5, 4), i);
      continue;
    }
    // Every day but the first gets a divider on its left, and the last day also gets one on its
    // right. Every day except the selected one gets a line across its top, which leaves the
    // selected day open toward the upper band.
    if (i > 0) line(x, dayTop, x, rect.bottom, true);
    if (i == m_dayColumns - 1) line(right, dayTop, right, rect.bottom, true);
    if (i != m_selectedDay) line(x, dayTop, right, dayTop, false);
    const int height = ScreenMetric(24, 16, 12);
    const int nameTop = dayTop + m;
    band(DayShortName(values.weekday), textLeft, nameTop, height, i);
    if (values.hasTemperature) {
      if (values.night == values.day) {
        band(Degrees(values.day), textLeft, nameTop + height, 2 * height, i);
      } else {
        band(Degrees(values.night), textLeft, nameTop + height, height, i);
        band(Degrees(values.day), textLeft, nameTop + 2 * height, height, i);
      }
    }
  }
  // The selected day's parts in the upper band.
  const int selected = std::clamp(m_selectedDay, 0, kDayTableDays - 1);
  // Half of the slack by which a part column exceeds its minimum width shifts the icon and the
  // text right, centring them.
  const int partSlack = m_partColumnWidth - m_partMinWidth, iconTop = rect.top + ScreenMetric(34, 22, 17);
  // Shows the last m_partColumns of the four parts. For example, 2 part columns show parts 2 and 3
  // in columns 0 and 1, and 0 part columns show none.
  for (int part = 4 - m_partColumns, column = 0; part <= 3 && m_partColumns > 0; ++part, ++column) {
    const int x = rect.left + column * m_partColumnWidth;
    const DAY_VALUES values = ValuesOf(table[selected].Part(part));
    // ValuesOf accepts a null part, but only a part that exists and is not empty gets an icon or
    // temperatures.
    const bool present = table[selected].Part(part) && !table[selected].Part(part)->IsEmpty();
    if (imagePass) {
      // A night part shows its night form; a skin whose icon set has day forms only, its day form.
      const int cell = values.code < m_partIcons.CellCount() ? values.code : DayFormOfCode(values.code);
      if (present) PlaceCell(m_partIcons, cell, x + partSlack / 2, iconTop, 100 + part);
      continue;
    }
    PlaceText(dc, DayPartName(part), RECT{x, rect.top, x + m_partColumnWidth, rect.top + upper}, DT_CENTER | DT_TOP, 100 + part, true);
    if (present && values.hasTemperature) {
      CString text = Degrees(values.night);
      // One temperature when night and day match, otherwise "night°/day°".
      if (values.night != values.day) text.AppendFormat(u"/%d\u00B0", static_cast<int>(values.day));
      const int textLeft = x + ScreenMetric(34, 22, 17) + partSlack / 2;
      PlaceText(dc, text, RECT{textLeft, iconTop, x + m_partColumnWidth, iconTop + ScreenMetric(32, 21, 16)}, DT_VCENTER, 100 + part);
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  // The old pen is selected back before the created one is deleted, so the DC never holds a
  // deleted pen.
  if (pen) {
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
}
