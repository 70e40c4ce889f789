/*
 * Builds the Weather page's rows. The shared base keeps the page's day table, merges one day's
 * quarters into a summary object, and opens a day's details by posting a command to the main
 * window. The header follows its city by identifier and reads the cached current observation, and
 * from it and the forecast derives the "updated" time and the status text. It registers with the
 * current-weather cache when made and unregisters when destroyed; its callback only posts a
 * reload. The day row draws the weekday, icon and high and low temperatures from its summary.
 */
#include "screens/rows/weather_page_rows.h"

#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "display_helpers.h"
#include "forecast/weather_texts.h"
#include "localizer/localizer.h"
#include "screens/screen_services.h"

#include <win/gdi.h>
#include <win/kernel.h>
#include <win/window.h>

#include <map>

namespace {

enum : int { KIND_CONDITION = 1, KIND_TEMPERATURE = 2 };
// FILETIME counts 100-nanosecond units, so a minute is 60 seconds times 10,000,000 per second.
const ULONGLONG kTicksPerMinute = 600000000ULL;

ULONGLONG FileTimeOf(const SYSTEMTIME& time) {
  FILETIME file{};
  // A time that cannot be converted reads as 0, the same as no time.
  if (!SystemTimeToFileTime(&time, &file)) return 0;
  return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

ULONGLONG Now() {
  FILETIME file{};
  GetSystemTimeAsFileTime(&file);
  return (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

// Asks the cache for a city's observation once per cause: the observation at hand (its time, 0
// for none) that made the page ask. An arrival reloads the page, and the new header would
// otherwise ask again for the same stale observation, and so on without end.
bool RequestObservationOnce(CCurrentWeatherCache* cache, DWORD cityId, ULONGLONG observed) {
  static std::map<DWORD, ULONGLONG> asked;  // used on the user interface's thread alone
  const auto found = asked.find(cityId);
  // When the city and the observation time match the last request, no second request is made. The
  // cause is recorded before asking, so a refused request is not repeated for that cause either.
  if (found != asked.end() && found->second == observed) return false;
  asked[cityId] = observed;
  return cache->Request(cityId) != FALSE;
}

}  // namespace

DWORD CurrentUnits() { return GetClientConfig().m_dwUnits; }

HRESULT CWeatherListItem::SetDay(const CDayParts* days, int index) {
  m_days = days;
  m_index = index;
  m_merged = nullptr;
  // With no table, or an index past the ten days, the summary stays null and Paint then fails.
  if (!days || index < 0 || index >= FORECAST_DAYS) return S_OK;
  m_merged = MakeWeatherInfo();
  if (!m_merged) return E_FAIL;
  days[index].MergeToDay(m_merged.Get());
  return S_OK;
}

bool CWeatherListItem::OpenDetails(int day, const RECT* rect) {
  const HWND window = ScreenServices().mainWindow;
  if (!window || !IsWindow(window)) return false;
  // The rectangle is pushed before posting, so it is already on the stack when the posted command
  // is handled.
  if (rect) TransitionRectStack().push_back(*rect);
  // Command 104, with the day as the message's last parameter.
  PostMessageW(window, WM_COMMAND, 104, day);
  return true;
}

// ---- header ---------------------------------------------------------------------------

CWeatherHeaderListItem::CWeatherHeaderListItem() {
  if (CCurrentWeatherCache* cache = ScreenServices().currentWeather) cache->Advise(this);
}

CWeatherHeaderListItem::~CWeatherHeaderListItem() {
  if (CCurrentWeatherCache* cache = ScreenServices().currentWeather) cache->Unadvise(this);
}

HRESULT CWeatherHeaderListItem::Init(const CFavoriteCity* city, const CDayParts* days, bool updating) {
  m_updating = updating;
  m_cityId = city ? city->id : 0;
  // The observation and the updated time are cleared first, so a city no longer among the
  // favourites is left with neither.
  m_current = CURRENT_WEATHER();
  m_updated = 0;
  if (CFavoriteCity* followed = City()) {
    if (CCurrentWeatherCache* cache = ScreenServices().currentWeather) cache->Get(followed->id, &m_current);
    ComputeUpdatedTime(*followed);
  }
  CFavoritesList& favourites = GetFavoritesList();
  m_position.Format(u"%d of %d", favourites.IndexOf(city) + 1, favourites.GetCount());
  // The header always summarises the first day of the table.
  return SetDay(days, 0);
}

CFavoriteCity* CWeatherHeaderListItem::City() const { return GetFavoritesList().FindById(m_cityId); }

void CWeatherHeaderListItem::ComputeUpdatedTime(CFavoriteCity& city) {
  ULONGLONG forecast = 0;
  if (const CComPtr<IWeatherData> data = ForecastOf(&city)) {
    SYSTEMTIME time{};
    INT32 isSet = 0;
    data->GetTime(&time, &isSet);
    if (isSet) forecast = FileTimeOf(time);
  }
  ULONGLONG observed = 0;
  SYSTEMTIME time{};
  CCurrentWeatherCache* cache = ScreenServices().currentWeather;
  if (m_current.GetTime(&time)) {
    observed = FileTimeOf(time);
    const ULONGLONG now = Now();
    // Age in whole minutes; an observation stamped later than now counts as 0.
    const LONGLONG age = now > observed ? static_cast<LONGLONG>((now - observed) / kTicksPerMinute) : 0;
    // At 360 minutes (six hours) or older the observation is dropped. From 60 to 359 minutes it is
    // kept, but a fresh one is asked for. Example: an observation made 90 minutes ago gives age
    // 90, so it is kept and a request is made.
    if (age >= 360) {
      m_current = CURRENT_WEATHER();
      observed = 0;
    } else if (age > 59 && cache) {
      RequestObservationOnce(cache, city.id, observed);
    }
  } else if (cache) {
    // With no observation at all, the request uses cause 0, so it is made once per city while none
    // is at hand.
    RequestObservationOnce(cache, city.id, 0);
  }
  // The newer of the two times; 0 when neither is known.
  m_updated = forecast > observed ? forecast : observed;
}

const CString& CWeatherHeaderListItem::StatusText() {
  // Computed on the first call and kept afterwards; Init does not clear it.
  if (!m_status.IsEmpty()) return m_status;
  if (m_updating) {
    m_status = GetLocalizer().Translate(u"Downloading...");
    return m_status;
  }
  bool anyData = false;
  // If any of the ten days has quarters, the status tells the data's age. Otherwise it comes from
  // the forecast's own status, which is 0 when there is no forecast.
  for (int i = 0; m_days && i < FORECAST_DAYS; ++i) anyData = anyData || m_days[i].Count() != 0;
  if (anyData) {
    m_status = FormatUpdatedAgo(m_updated, Now());
  } else {
    const CComPtr<IWeatherData> data = ForecastOf(City());
    m_status = ForecastStatusText(data ? data->GetStatus() : 0);
  }
  return m_status;
}

HRESULT CWeatherHeaderListItem::LoadLayout(CRowLayout& layout) {
  // Every value and the strip are required; one missing value fails the call, which keeps the row
  // out of the list. Rectangles read with true use their landscape twin on a wide screen.
  if (!layout.Font(u"MH_TempFont", m_tempFont) || !layout.Font(u"MH_CityNameFont", m_nameFont) ||
      !layout.Font(u"MH_UpdatedFont", m_updatedFont) || !layout.Int(u"MH_Height", m_height) ||
      !layout.Rect(u"MH_CityNameRect", m_nameRect, true) || !layout.Rect(u"MH_CityCountRect", m_countRect, true) ||
      !layout.Rect(u"MH_UpdatedRect", m_updatedRect, true) || !layout.Rect(u"MH_TempRect", m_tempRect, true) ||
      !layout.Rect(u"MH_IconRect", m_iconRect) ||
      !layout.Strip(u"weather_large.bmp", u"weather_large_m.bmp", m_strip))
    return E_FAIL;
  CSkinImage corner;
  // Reset first, so a skin without the picture leaves the frame empty and Paint skips it.
  m_frame.Reset();
  if (layout.Picture(u"HeaderFrame.bmp", u"HeaderFrame_m.bmp", corner)) m_frame.Init(corner);
  return S_OK;
}

HRESULT CWeatherHeaderListItem::OnClick(int, const RECT* rect, const POINT*) {
  // Nothing to open: there are no observation values and no quarters for the first day.
  if (m_current.CountItems() == 0 && !DayHasData()) return E_FAIL;
  return OpenDetails(0, rect) ? S_OK : E_FAIL;
}

// Called on the thread that delivers downloads: the row is not touched there (the window thread
// may be painting it); the page reloads and its new header reads the observation from the cache.
void CWeatherHeaderListItem::OnCurrentWeather(const CURRENT_WEATHER&) {
  // Only command 105, with 1, is posted; nothing on the row is read or written here.
  if (HWND window = ScreenServices().mainWindow) PostMessageW(window, WM_COMMAND, 105, 1);
}

HRESULT CWeatherHeaderListItem::Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) {
  if (!image || !rect || !m_days || !m_merged) return E_FAIL;
  BeginPaint(*image, dc, state, *rect);
  const DWORD units = CurrentUnits();
  if (!m_frame.IsEmpty()) {
    // Two pixels per whole 96 dpi step, rounded: 2 at 96 dpi, 4 at 192 dpi. The frame stops above
    // the separator bar.
    const int separator = (ScreenDpiY() + 48) / 96 * 2;
    m_frame.Draw(*image, RECT{rect->left, rect->top, rect->right, rect->bottom - separator});
  }

  INT32 condition = -1;
  // The observation's condition comes first and the day summary's is the fallback; -1 means no
  // picture.
  if (!m_current.GetIntValue(KIND_CONDITION, units, &condition)) {
    if (!m_merged->GetValue(KIND_CONDITION, units, &condition)) condition = -1;
  }
  if (condition >= 0) DrawCenteredStripIcon(*image, m_strip, Offset(m_iconRect, *rect), condition);

  const UINT right = DT_END_ELLIPSIS | DT_VCENTER | DT_RIGHT;
  if (const CFavoriteCity* city = City()) Text(dc, m_nameFont, city->GetDisplayName(), Offset(m_nameRect, *rect), right);
  // With no condition's picture at the left, the status line (an error's text is long) has the
  // width of the header up to where the picture would stand.
  RECT status = Offset(m_updatedRect, *rect);
  if (condition < 0) status.left = Offset(m_iconRect, *rect).left;
  Text(dc, m_updatedFont, StatusText(), status, right);
  Text(dc, m_updatedFont, m_position, Offset(m_countRect, *rect), right);

  INT32 temperature = 0;
  // Likewise, the observed temperature comes first, then the summary's.
  if (m_current.GetIntValue(KIND_TEMPERATURE, units, &temperature) ||
      m_merged->GetValue(KIND_TEMPERATURE, units, &temperature)) {
    CString text;
    text.Format(u"%d%s", static_cast<int>(temperature), TemperatureUnitName(units));
    Text(dc, m_tempFont, text, Offset(m_tempRect, *rect), DT_RIGHT | DT_VCENTER);
  }
  DrawSeparator(*image, *rect);
  return S_OK;
}

// ---- day ------------------------------------------------------------------------------

HRESULT CWeatherDayListItem::LoadLayout(CRowLayout& layout) {
  if (!layout.Font(u"MD_DayNameFont", m_dayFont) || !layout.Font(u"MD_TempFont", m_tempFont) ||
      !layout.Int(u"MD_Height", m_height) || !layout.Rect(u"MD_IconRect", m_iconRect, true) ||
      !layout.Rect(u"MD_DayRect", m_dayRect) || !layout.Rect(u"MD_TempRect", m_tempRect, true) ||
      !layout.Strip(u"weather_medium.bmp", u"weather_medium_m.bmp", m_strip))
    return E_FAIL;
  return S_OK;
}

HRESULT CWeatherDayListItem::OnClick(int, const RECT* rect, const POINT*) {
  if (!DayHasData()) return E_FAIL;
  return OpenDetails(m_index, rect) ? S_OK : E_FAIL;
}

HRESULT CWeatherDayListItem::Paint(CBitmapBuffer* image, HDC dc, int state, const RECT* rect) {
  if (!image || !rect || !m_days || !m_merged) return E_FAIL;
  BeginPaint(*image, dc, state, *rect);
  const DWORD units = CurrentUnits();
  SYSTEMTIME date{};
  if (m_days[m_index].GetDate(&date))
    Text(dc, m_dayFont, WeekdayName(date, true), Offset(m_dayRect, *rect), DT_VCENTER);
  INT32 condition = 0;
  if (m_merged->GetValue(KIND_CONDITION, units, &condition))
    DrawCenteredStripIcon(*image, m_strip, Offset(m_iconRect, *rect), condition);
  int low = 0, high = 0;
  // GetValueRange fills low and high; the text puts high first, for example "18° / 9°".
  if (GetValueRange(m_merged.Get(), KIND_TEMPERATURE, units, &low, &high)) {
    CString text;
    text.Format(u"%d\u00B0 / %d\u00B0", high, low);
    Text(dc, m_tempFont, text, Offset(m_tempRect, *rect), DT_RIGHT | DT_VCENTER);
  }
  DrawSeparator(*image, *rect);
  return S_OK;
}
