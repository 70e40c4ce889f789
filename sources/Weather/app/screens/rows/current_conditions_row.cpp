/*
 * Shows the current observation cached for one favourite as label and value lines. Init copies the
 * cache's record for the city. The row is registered with the cache for its whole lifetime and, on
 * each new record, posts a command to the main window without reading the record it is given.
 * Lines builds the pairs from the record and skips anything the record lacks; GetHeight and Paint
 * both draw nothing when the record has no items.
 */
#include "screens/rows/current_conditions_row.h"

#include "cities/favorites_list.h"
#include "display_helpers.h"
#include "forecast/day_parts.h"
#include "forecast/weather_texts.h"
#include "localizer/localizer.h"
#include "screens/rows/weather_page_rows.h"
#include "screens/screen_services.h"

#include <win/window.h>

namespace {

CString Translated(LPCWSTR text) { return CString(GetLocalizer().Translate(text)); }

// The line height by layout screen class; GetHeight and Paint share it.
int RowStep() { return ByLayoutScreenClass(32, 21, 16); }

}  // namespace

CWeatherCurrentDetailsListItem::CWeatherCurrentDetailsListItem() {
  // Registers in the constructor and unregisters in the destructor, each time with whatever cache
  // ScreenServices holds at that moment.
  if (CCurrentWeatherCache* cache = ScreenServices().currentWeather) cache->Advise(this);
}

CWeatherCurrentDetailsListItem::~CWeatherCurrentDetailsListItem() {
  if (CCurrentWeatherCache* cache = ScreenServices().currentWeather) cache->Unadvise(this);
}

HRESULT CWeatherCurrentDetailsListItem::Init(const CFavoriteCity* city) {
  m_cityId = city ? city->id : 0;
  // The record is reset first, so a null city or a city missing from the cache leaves an empty
  // record, and the row then takes no height.
  m_current = CURRENT_WEATHER();
  if (city)
    if (CCurrentWeatherCache* cache = ScreenServices().currentWeather) cache->Get(city->id, &m_current);
  return S_OK;
}

// Called on the thread that delivers downloads: the screen reloads and reads the cache again.
void CWeatherCurrentDetailsListItem::OnCurrentWeather(const CURRENT_WEATHER&) {
  // The delivered record is not used; only a WM_COMMAND with wParam 105 and lParam 1 is posted to
  // the main window, and only when there is one.
  if (HWND window = ScreenServices().mainWindow) PostMessageW(window, WM_COMMAND, 105, 1);
}

HRESULT CWeatherCurrentDetailsListItem::LoadLayout(CRowLayout& layout) {
  // Without the context font, the row draws with a null font.
  if (!layout.ContextFont(u"CurrentWeatherFont", m_font)) m_font = nullptr;
  return S_OK;
}

int CWeatherCurrentDetailsListItem::GetHeight(int, int) {
  const int count = m_current.CountItems();
  // For example, 5 items at a step of 21 with a margin of 6 give 111 pixels; no items give 0,
  // which hides the row.
  return count == 0 ? 0 : count * RowStep() + ByLayoutScreenClass(10, 6, 5);
}

std::vector<std::pair<CString, CString>> CWeatherCurrentDetailsListItem::Lines(DWORD units) const {
  std::vector<std::pair<CString, CString>> lines;
  CString value;
  if (!m_current.location.IsEmpty()) lines.emplace_back(Translated(u"Location"), m_current.location);
  SYSTEMTIME time{};
  if (m_current.GetTime(&time)) {
    // local starts as the observed time, so that time stays when the city cannot be found.
    SYSTEMTIME local = time;
    // a city no longer followed leaves the time as the observation gave it
    if (const CFavoriteCity* city = GetFavoritesList().FindById(m_cityId)) city->GetLocalTime(&local, &time);
    CString clock;
    FormatTime(clock, local, false);
    lines.emplace_back(Translated(u"Time"), FormatShortDate(local) + u" " + clock);
  }
  INT32 temperature = 0;
  // Value kinds 2 to 6 are read in the given units: the temperature as a whole number, humidity
  // with one decimal, and pressure with two.
  if (m_current.GetIntValue(2, units, &temperature)) {
    value.Format(u"%d%s", static_cast<int>(temperature), TemperatureUnitName(units));
    lines.emplace_back(Translated(u"Temperature"), value);
  }
  float real = 0;
  if (m_current.GetRealValue(3, units, &real)) {
    value.Format(u"%.1f%%", static_cast<double>(real));
    lines.emplace_back(Translated(u"Humidity"), value);
  }
  if (m_current.GetRealValue(4, units, &real)) {
    value.Format(u"%.2f%s", static_cast<double>(real), static_cast<LPCWSTR>(FormatPressureUnit(units)));
    lines.emplace_back(Translated(u"Pressure"), value);
  }
  if (!m_current.precipitation.IsEmpty()) lines.emplace_back(Translated(u"Precipitation"), m_current.precipitation);
  float speed = 0;
  const bool hasSpeed = m_current.GetRealValue(5, units, &speed);
  INT32 direction = 0;
  const bool hasDirection = m_current.GetIntValue(6, units, &direction);
  // One wind line appears when either speed or direction is known. A missing or negative direction
  // shows "variable", and a missing speed prints as 0.00.
  if (hasSpeed || hasDirection) {
    const CString point = hasDirection && direction >= 0 ? FormatCompassPoint(static_cast<DWORD>(direction)) : Translated(u"variable");
    value.Format(u"%s %.2f%s", static_cast<LPCWSTR>(point), static_cast<double>(speed), static_cast<LPCWSTR>(FormatWindUnit(units)));
    lines.emplace_back(Translated(u"Wind"), value);
  }
  return lines;
}

HRESULT CWeatherCurrentDetailsListItem::Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) {
  if (!image || !rect) return E_FAIL;
  if (m_current.CountItems() == 0) return S_OK;
  BeginPaint(*image, dc, state, *rect);
  const int inset = ByLayoutScreenClass(20, 13, 10);
  const int step = RowStep();
  // The first line starts (dpi + 24) * 2 / 96 pixels below the top; for example, 96 dpi gives 2
  // and 192 dpi gives 4.
  RECT line{rect->left + inset, rect->top + (ScreenDpiY() + 24) * 2 / 96, rect->right - inset, 0};
  line.bottom = line.top + step;
  for (const auto& [label, value] : Lines(CurrentUnits())) {
    Text(dc, m_font, label + u":", line, DT_VCENTER);
    // humidity and what follows it may run long: they end with "..."
    const bool cut = label == Translated(u"Humidity") || label == Translated(u"Pressure") || label == Translated(u"Wind");
    Text(dc, m_font, value, line, DT_RIGHT | DT_VCENTER | (cut ? DT_END_ELLIPSIS : 0));
    OffsetRect(&line, 0, step);
  }
  return S_OK;
}
