/*
 * Paints the Weather strip: one cell per day across the plugin's rectangle, each with a condition
 * icon from a skin picture strip and the day's temperatures. ReadAttributes builds the day table
 * and loads the strip with the mask named by MaskFileFor. Paint rebuilds the table whenever the
 * favourite at Index or the global weather data stamp has changed since the last paint. DayValues
 * merges one day's parts to read its condition and temperature range, and cell 0 is the first day
 * with data. A tap opens the Weather page over the current screen.
 */
#include "screens/lock_screen_plugin.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "screens/screen_services.h"
#include "time/trace.h"
#include "display_helpers.h"
#include "window_services.h"
#include "screens/rows/weather_page_rows.h"
#include "screens/rows/weather_row.h"
#include "screens/weather_page_dialog.h"

#include <win/gdi.h>

using namespace XmlLayouts;

namespace {

enum : int { KIND_CONDITION = 1, KIND_TEMPERATURE = 2 };

}  // namespace

// Keeps only the text after the last slash or backslash, then inserts "_m" before the extension.
// For example, "skins\\weather.bmp" gives "weather_m.bmp", and "icons" with no dot gives
// "icons_m".
CString MaskFileFor(const CString& image) {
  int start = 0;
  for (int i = 0; i < image.GetLength(); ++i)
    if (image[i] == u'\\' || image[i] == u'/') start = i + 1;
  const CString file = image.Mid(start);
  const int dot = file.ReverseFind(u'.');
  if (dot < 0) return file + u"_m";
  return file.Left(dot) + u"_m." + file.Mid(dot + 1);
}

HRESULT CWeatherLockScreenPlugin::ReadAttributes() {
  const HRESULT hr = CSmartDialogPlugin::ReadAttributes();
  if (FAILED(hr)) return hr;
  // The day table is built before the image is read, so it is ready even when loading fails.
  RebuildDays();
  CString image;
  if (!ReadString(u"Image", image)) image = u"weather.bmp";
  const CRefPtr<UniformSkin::CSkin> skin = GetSkin();
  // The old strip is dropped first, so a failed load leaves no strip rather than a stale one.
  m_strip.Reset();
  if (!skin) return E_FAIL;
  const CSkinReadScope scope(skin.Get(), true, true);
  if (!skin->LoadImageFiles(image, MaskFileFor(image), m_strip, true, SKIN_IMAGE_REQUIRED | SKIN_MASK_REQUIRED))
    return E_FAIL;
  return S_OK;
}

void CWeatherLockScreenPlugin::RebuildDays() {
  // m_rebuilds counts every call, including those with no city or no data. m_firstDay is reset
  // first, so those cases start the strip at day 0.
  ++m_rebuilds;
  m_firstDay = 0;
  CFavoriteCity* city = GetFavoritesList().GetAt(GetIndex());
  if (!city) return;
  const CComPtr<IWeatherData> data = ForecastOf(city);
  if (!data) return;
  SYSTEMTIME today{};
  city->GetLocalTime(&today);
  GroupForecastByDay(today, m_days, data.Get());
  // For example, with days 0 and 1 empty and day 2 filled, m_firstDay is 2 and cell 0 shows day 2.
  for (int i = 0; i < FORECAST_DAYS; ++i)
    if (m_days[i].Count() != 0) {
      m_firstDay = i;
      break;
    }
}

bool CWeatherLockScreenPlugin::DayValues(int cell, int& condition, int& night, int& day) const {
  condition = night = day = 0;
  // The outputs are zeroed first, so an empty day returns true with condition 0 and 0 degrees. It
  // returns false only for a cell past the table or when no merge object can be made.
  if (cell < 0 || m_firstDay + cell >= FORECAST_DAYS) return false;
  const CComPtr<IWeatherInfo> merged = MakeWeatherInfo();
  if (!merged) return false;
  m_days[m_firstDay + cell].MergeToDay(merged.Get());
  if (merged->IsEmpty()) return true;
  const DWORD units = CurrentUnits();
  GetValueRange(merged.Get(), KIND_TEMPERATURE, units, &day, &night);
  INT32 code = 0;
  // A missing or negative condition code falls back to 0.
  condition = merged->GetValue(KIND_CONDITION, units, &code) && code >= 0 ? code : 0;
  return true;
}

HRESULT CWeatherLockScreenPlugin::OnActivate(const POINT*) {
  // With no favourite at Index or no manager, the tap is taken but nothing opens.
  if (!GetFavoritesList().GetAt(GetIndex()) || !Manager()) return S_OK;
  CComPtr<CWeatherPageDialog> page(new (std::nothrow) CWeatherPageDialog(Manager()));
  if (page) Manager()->OpenDialog(u"Weather", DIALOG_PUSH_COVER, page.Get());
  return S_OK;
}

HRESULT CWeatherLockScreenPlugin::Paint(const DIALOG_PAINT* paint) {
  const CProfilerScope profiled("CWeatherLockScreenPlugin::Paint");
  if (!paint || !TestCondition()) return S_OK;
  const CFavoriteCity* city = GetFavoritesList().GetAt(GetIndex());
  if (!city) return S_OK;
  return GuardPlugin([&]() -> HRESULT {
    ApplyTextStyle(paint->dc, Context(), FALSE);
    // The table is rebuilt only when the favourite's identifier or the weather data stamp differs
    // from what the last paint recorded.
    if (city->id != m_cityId || GetWeatherDataStamp() != m_stamp) {
      RebuildDays();
      m_cityId = city->id;
      m_stamp = GetWeatherDataStamp();
    }
    CBitmapBuffer target;
    if (!AttachPaintTarget(target, paint->dc)) return S_OK;
    RECT rect;
    if (!GetPaintRect(*paint, rect)) return E_FAIL;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // A rectangle that is not wider than it is tall draws nothing.
    if (width <= height) return S_OK;
    // A cell is 52 pixels at 96 dpi, scaled and rounded; for example, at 192 dpi (192*52+48)/96
    // gives 104. At least one cell is drawn even when the rectangle is narrower than that.
    const int cellWidth = (ScreenDpiX() * 52 + 48) / 96;
    const int cells = std::max(1, width / cellWidth);
    // The icon box is as wide as the strip image and the text fills the rest of the cell; the last
    // cell's text reaches the rectangle's right edge.
    const int side = m_strip.GetWidth();
    for (int i = 0; i < cells; ++i) {
      const int left = rect.left + i * cellWidth;
      int condition = 0, night = 0, day = 0;
      DayValues(i, condition, night, day);
      const RECT icon{left, rect.top, left + side, rect.bottom};
      DrawCenteredStripIcon(target, m_strip, icon, condition);
      RECT text{left + side, rect.top, i == cells - 1 ? rect.right : left + cellWidth, rect.bottom};
      CString value;
      const UINT flags = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
      // Equal temperatures draw a single value; otherwise night goes in the upper half and day in
      // the lower half.
      if (night == day) {
        value.Format(u"%d\u00B0", day);
        DrawTextW(paint->dc, value, -1, &text, flags);
      } else {
        RECT upper = text, lower = text;
        upper.bottom = lower.top = rect.top + height / 2;
        value.Format(u"%d\u00B0", night);
        DrawTextW(paint->dc, value, -1, &upper, flags);
        value.Format(u"%d\u00B0", day);
        DrawTextW(paint->dc, value, -1, &lower, flags);
      }
    }
    return S_OK;
  });
}
