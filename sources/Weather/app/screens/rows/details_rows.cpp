/*
 * Draws the details screen's header row and its per-quarter rows. Both rows take their sizes,
 * fonts, rectangles and pictures from the row layout in LoadLayout, and any missing entry fails
 * the row. The header shows the favourite's name, looked up again by identifier at every paint,
 * and the day's date from the locale's long-date picture, shortened in portrait. Each quarter row
 * shows the quarter's name, condition icon, high and low temperatures, and the humidity, pressure
 * and wind lines from ValueLines. Both rows keep only a pointer into the caller's day table.
 */
#include "screens/rows/details_rows.h"

#include "cities/favorites_list.h"
#include "forecast/weather_texts.h"
#include "display_helpers.h"
#include "localizer/localizer.h"
#include "screens/rows/weather_page_rows.h"

#include <win/locale.h>

namespace {

enum : int { KIND_CONDITION = 1, KIND_TEMPERATURE = 2, KIND_HUMIDITY = 3, KIND_PRESSURE = 4, KIND_WIND_SPEED = 5,
             KIND_WIND_DIRECTION = 6 };

CString Translated(LPCWSTR text) { return CString(GetLocalizer().Translate(text)); }

}  // namespace

// Landscape keeps the long forms and only adds a full weekday when none is present; portrait
// shortens the weekday and month first. For example, "MMMM d, yyyy" gives "dddd, MMMM d, yyyy" in
// landscape and "ddd, MMM d, yyyy" in portrait.
CString DetailsDatePicture(const CString& longDate, bool landscape) {
  CString picture = longDate;
  if (landscape) {
    if (picture.Find(u"ddd") < 0) picture = CString(u"dddd, ") + picture;
    return picture;
  }
  picture.Replace(u"dddd", u"ddd");
  picture.Replace(u"MMMM", u"MMM");
  if (picture.Find(u"ddd") < 0) picture = CString(u"ddd, ") + picture;
  return picture;
}

// Equal ends print one number; otherwise the day value comes first, for example 60 and 80 give "60
// - 80".
CString FormatValueRange(int day, int night) {
  CString text;
  if (day == night)
    text.Format(u"%u", static_cast<unsigned>(day));
  else
    text.Format(u"%u - %u", static_cast<unsigned>(day), static_cast<unsigned>(night));
  return text;
}

// ---- header ---------------------------------------------------------------------------

HRESULT CWeatherDetailsHeaderListItem::Init(const CFavoriteCity* city, const CDayParts* day) {
  m_cityId = city ? city->id : 0;
  m_day = day;
  return S_OK;
}

HRESULT CWeatherDetailsHeaderListItem::LoadLayout(CRowLayout& layout) {
  // Any missing layout entry fails the row.
  if (!layout.Int(u"DH_Height", m_height) || !layout.Font(u"DH_CityNameFont", m_font) ||
      !layout.SkinRect(u"DH_CityNameRect", m_nameRect) || !layout.Rect(u"DH_DateRect", m_dateRect, true))
    return E_FAIL;
  return S_OK;
}

HRESULT CWeatherDetailsHeaderListItem::Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) {
  if (!image || !rect || !m_day) return E_FAIL;
  BeginPaint(*image, dc, state, *rect);
  const UINT flags = DT_END_ELLIPSIS | DT_VCENTER;
  // A city no longer followed has no name to show until the screen is laid out again.
  if (const CFavoriteCity* city = GetFavoritesList().FindById(m_cityId))
    Text(dc, m_font, city->GetDisplayName(), Offset(m_nameRect, *rect), flags);
  SYSTEMTIME date{};
  if (m_day->GetDate(&date)) {
    // The date picture follows the locale's long date and the orientation at each paint.
    const CString picture = DetailsDatePicture(GetLocaleString(LOCALE_SLONGDATE), CRowLayout::IsLandscape());
    Text(dc, m_font, FormatDate(picture, date), Offset(m_dateRect, *rect), flags);
  }
  DrawSeparator(*image, *rect);
  return S_OK;
}

// ---- a quarter of the day ---------------------------------------------------------------

HRESULT CWeatherDetailsPartListItem::Init(const CDayParts* day, int quarter) {
  m_day = day;
  m_quarter = quarter;
  return S_OK;
}

HRESULT CWeatherDetailsPartListItem::LoadLayout(CRowLayout& layout) {
  if (!layout.Int(u"DP_Height", m_height) || !layout.Font(u"DP_TempFont", m_tempFont) ||
      !layout.Font(u"DP_PartNameFont", m_nameFont) || !layout.Rect(u"DP_IconRect", m_iconRect) ||
      !layout.Rect(u"DP_PartNameRect", m_nameRect) || !layout.Rect(u"DP_TempRect", m_tempRect) ||
      !layout.Rect(u"DP_PartValueRect", m_valueRect, true) || !layout.Int(u"DP_PartValueStep", m_valueStep) ||
      !layout.Int(u"DP_TempStep", m_tempStep) ||
      !layout.Strip(u"weather_medium.bmp", u"weather_medium_m.bmp", m_strip))
    return E_FAIL;
  return S_OK;
}

std::vector<CString> CWeatherDetailsPartListItem::ValueLines(DWORD units) const {
  std::vector<CString> lines;
  IWeatherInfo* info = m_day ? m_day->Quarter(m_quarter) : nullptr;
  if (!info) return lines;
  int day = 0, night = 0;
  CString line;
  // Each line appears only when its kind is present in the quarter's data.
  if (GetValueRange(info, KIND_HUMIDITY, units, &day, &night)) {
    line.Format(u"%s: %s%%", static_cast<LPCWSTR>(Translated(u"Hmd")), static_cast<LPCWSTR>(FormatValueRange(day, night)));
    lines.push_back(line);
  }
  // A pressure range with a zero at either end is left out.
  if (GetValueRange(info, KIND_PRESSURE, units, &day, &night) && day != 0 && night != 0) {
    line.Format(u"%s: %s%s", static_cast<LPCWSTR>(Translated(u"Prs")), static_cast<LPCWSTR>(FormatValueRange(day, night)),
                static_cast<LPCWSTR>(FormatPressureUnit(units)));
    lines.push_back(line);
  }
  int speedDay = 0, speedNight = 0;
  const bool hasSpeed = GetValueRange(info, KIND_WIND_SPEED, units, &speedDay, &speedNight);
  INT32 direction = 0;
  const bool hasDirection = info->GetValue(KIND_WIND_DIRECTION, units, &direction);
  // A missing or negative wind direction shows "var"; a missing speed leaves both the number and
  // the unit empty.
  if (hasSpeed || hasDirection) {
    const CString point = hasDirection && direction >= 0 ? FormatCompassPoint(static_cast<DWORD>(direction)) : Translated(u"var");
    const CString speed = hasSpeed ? FormatValueRange(speedDay, speedNight) : CString();
    const CString unit = hasSpeed ? FormatWindUnit(units) : CString();
    line.Format(u"%s: %s %s%s", static_cast<LPCWSTR>(Translated(u"Wind")), static_cast<LPCWSTR>(point),
                static_cast<LPCWSTR>(speed), static_cast<LPCWSTR>(unit));
    lines.push_back(line);
  }
  return lines;
}

HRESULT CWeatherDetailsPartListItem::Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) {
  IWeatherInfo* info = m_day ? m_day->Quarter(m_quarter) : nullptr;
  if (!image || !rect || !info) return E_FAIL;
  BeginPaint(*image, dc, state, *rect);
  static const char16_t* const kNames[DAY_QUARTERS] = {u"Night", u"Morning", u"Day", u"Evening"};
  // m_quarter & 3 keeps the index inside the four-name table.
  Text(dc, m_nameFont, Translated(kNames[m_quarter & 3]), Offset(m_nameRect, *rect), DT_VCENTER);
  const DWORD units = CurrentUnits();
  INT32 condition = 0;
  if (info->GetValue(KIND_CONDITION, units, &condition))
    DrawCenteredStripIcon(*image, m_strip, Offset(m_iconRect, *rect), condition);
  int low = 0, high = 0;
  // The two outputs of GetValueRange go to low and high; high is drawn first, and low is drawn
  // m_tempStep pixels below it.
  if (GetValueRange(info, KIND_TEMPERATURE, units, &low, &high)) {
    CString text;
    RECT temp = Offset(m_tempRect, *rect);
    text.Format(u"%d%s", high, TemperatureUnitName(units));
    Text(dc, m_tempFont, text, temp, DT_RIGHT | DT_VCENTER);
    OffsetRect(&temp, 0, m_tempStep);
    text.Format(u"%d%s", low, TemperatureUnitName(units));
    Text(dc, m_tempFont, text, temp, DT_RIGHT | DT_VCENTER);
  }
  RECT line = Offset(m_valueRect, *rect);
  // Each value line is drawn m_valueStep pixels below the previous one, cut with "..." when too
  // long.
  for (const CString& text : ValueLines(units)) {
    Text(dc, m_nameFont, text, line, DT_END_ELLIPSIS | DT_VCENTER);
    OffsetRect(&line, 0, m_valueStep);
  }
  DrawSeparator(*image, *rect);
  return S_OK;
}
