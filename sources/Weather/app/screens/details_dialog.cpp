/*
 * Drives the details screen for one favourite (m_city) and one forecast day (m_day). FillList
 * regroups the city's forecast by day and appends rows in order: a header, the current-observation
 * row on day 0 only, one row per quarter that has data, and a provider row. OnEvent turns flicks
 * and left or right keys into SwitchDay, which picks the next day that has a forecast and rebuilds
 * the list through Reload, between two transition messages to the host window. OnLayoutPhase opens
 * the list layout in the "ListForm" plugin, and QueryService gives that list a scroll-parent
 * facility bound to this dialog.
 */
#include "screens/details_dialog.h"

#include "IPluginFormAux.h"
#include "dialog_content.h"
#include "cities/favorites_list.h"
#include "screens/screen_services.h"
#include "screens/rows/current_conditions_row.h"
#include "screens/rows/details_rows.h"
#include "screens/rows/provider_row.h"
#include "screens/screen_openers.h"
#include "screens/scroll_list_parent.h"
#include "screens/weather_page_dialog.h"

#include "com/com_query_interface.h"

#include <win/message_box.h>
#include <win/window.h>

using namespace XmlLayouts;

namespace {

enum : int { WM_TRANSITION_CAPTURE = WM_APP + 501, WM_TRANSITION_START = WM_APP + 502 };
enum : int { KIND_CONDITION = 1, KIND_TEMPERATURE = 2 };

// Appends a new row after its Init; E_FAIL when it can't be made, Init's failure as it is.
template <class TRow, class TInit>
HRESULT AppendRow(IListItemSink* list, TInit&& init) {
  // std::nothrow makes a failed allocation yield null instead of throwing, and that null becomes
  // E_FAIL.
  auto* row = new (std::nothrow) TRow;
  if (!row) return E_FAIL;
  // The local reference covers both Init and AddItem; dropping it afterwards frees a row whose
  // Init failed.
  row->AddRef();
  const HRESULT hr = init(*row);
  if (SUCCEEDED(hr)) list->AddItem(row);
  row->Release();
  return hr;
}

}  // namespace

CWeatherDetailsDialog::CWeatherDetailsDialog(IDialogManager* manager, CWeatherProviderLogosCache* logos)
    : m_manager(manager), m_logos(logos) {}

CWeatherDetailsDialog::~CWeatherDetailsDialog() = default;

HRESULT CWeatherDetailsDialog::QueryService(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Only IScrollListParent gets a facility bound to this dialog; every other interface goes to the
  // base class.
  if (qor::com::SameIid(iid, IID_IScrollListParent)) return CScrollListParentFacility<CWeatherDetailsDialog>::Create(this, out);
  return CDialogWithControls::QueryService(iid, out);
}

HRESULT CWeatherDetailsDialog::OnLayoutPhase(const DIALOG_OBJECT_INFO* info, int phase) {
  // Only phase 1 with a site does anything; every other call answers S_FALSE.
  if (phase != 1 || !info || !info->site) return S_FALSE;
  CComPtr<IDialogPlugin> plugin;
  CComPtr<IDialogPluginCtx> context;
  if (info->site->GetPluginByName(u"ListForm", plugin.Out(), context.Out()) != S_OK || !plugin) return S_FALSE;
  CComPtr<IPluginFormAux> form;
  if (plugin->QueryInterface(IID_IPluginFormAux, form.OutVoid()) != S_OK || !form) return S_FALSE;
  CDialogContent* shown = nullptr;
  // GetContent hands back a referenced content, which is released at once; when the form already
  // shows something, the layout is not opened a second time.
  if (form->GetContent(&shown) == S_OK && shown) {
    shown->Release();
    return S_OK;
  }
  return form->OpenLayout(u"WeatherDetailsList", this);
}

HWND CWeatherDetailsDialog::HostWindow() const {
  HWND window = nullptr;
  if (m_manager && m_manager->GetWindow(&window) == S_OK) return window;
  return nullptr;
}

void CWeatherDetailsDialog::Reload() {
  // The list is rebuilt with the new m_day by reopening the dialog under the same name, with
  // DIALOG_PUSH_REPLACE and this same object.
  if (m_manager) m_manager->OpenDialog(u"WeatherDetails", DIALOG_PUSH_REPLACE, this);
}

bool CWeatherDetailsDialog::SwitchDay(bool next) {
  const int step = next ? 1 : -1;
  // Steps away from the current day in the chosen direction and skips days without a forecast. For
  // example, with m_day 1 going forward, days 2 and 3 empty and day 4 filled, the result is 4.
  // When every day in that direction is empty, the loop leaves the table and nothing changes.
  int day = m_day + step;
  while (day >= 0 && day < FORECAST_DAYS && day != m_day && m_days[day].Count() == 0) day += step;
  if (day < 0 || day >= FORECAST_DAYS || day == m_day) return false;
  m_day = day;
  const HWND host = HostWindow();
  // The capture message is sent before Reload and the start message after it, so the host sees
  // both the old list and the new one. The start message carries 3 for next and 4 for previous.
  if (host) SendMessageW(host, WM_TRANSITION_CAPTURE, 0, 0);
  Reload();
  if (host) SendMessageW(host, WM_TRANSITION_START, next ? 3 : 4, 0);
  return true;
}

HRESULT CWeatherDetailsDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  // The manager comes from the first event that carries one when the constructor was given none.
  if (info && info->manager && !m_manager) m_manager = info->manager;
  // The base class always handles the event first; its result is returned for anything this dialog
  // does not take.
  const HRESULT base = CDialogWithControls::OnEvent(info, code, parameter, record);
  switch (code) {
    case DIALOG_EVENT_PEN_DRAG: {
      auto* drag = static_cast<DIALOG_DRAG*>(record);
      if (!drag || !drag->released) return base;
      // Only a released drag counts. A flick classified as 3 moves to the next day, and any other
      // non-zero class moves to the previous day.
      const int flick = CWeatherPageDialog::ClassifyFlick(drag->current.x - drag->down.x, drag->current.y - drag->down.y);
      if (!flick) return base;
      // cancelClick keeps the release from also acting as a tap on a row.
      drag->cancelClick = TRUE;
      SwitchDay(flick == 3);
      return S_OK;
    }
    case DIALOG_EVENT_KEY_DOWN:
      if (parameter != VK_LEFT && parameter != VK_RIGHT) return base;
      // Right moves forward and left moves back; the key counts as handled even when SwitchDay
      // finds no day.
      SwitchDay(parameter == VK_RIGHT);
      return S_OK;
    case DIALOG_EVENT_WINDOW_MESSAGE: {
      const auto* message = static_cast<const DIALOG_WINDOW_MESSAGE*>(record);
      if (!message || message->message != WM_HELP) return base;
      ShowHelpTopic(u"detailed_weather");
      return S_OK;
    }
    case DIALOG_EVENT_COMMAND:
      if (parameter == IDOK) {  // the Done button
        if (m_manager) m_manager->CloseDialog();
        return S_OK;
      }
      // Command 1001 opens the sources screen for the shown city, or does nothing when m_city no
      // longer names a favourite.
      if (parameter != 1001) return base;
      if (CFavoriteCity* city = GetFavoritesList().GetAt(m_city)) OpenSourcesScreen(m_manager.Get(), city);
      return S_OK;
    default:
      break;
  }
  // For events whose upper 16 bits are 103, parameter carries a request identifier. The list
  // reloads only when it matches the shown city's forecast request, so other requests are ignored.
  if ((code >> 16) == 103) {
    CFavoriteCity* city = GetFavoritesList().GetAt(m_city);
    const CComPtr<IWeatherData> data = ForecastOf(city);
    if (data && data->GetRequestId() == static_cast<INT32>(parameter)) Reload();
    return S_OK;
  }
  // Events whose upper 16 bits are 105 always reload and repaint.
  if ((code >> 16) == 105) {
    Reload();
    if (m_manager) m_manager->Invalidate(FALSE);
    return S_OK;
  }
  return base;
}

HRESULT CWeatherDetailsDialog::FillList(IListItemSink* list, LPARAM) {
  if (!list) return E_POINTER;
  // Clearing first makes every call rebuild the whole list.
  list->ClearItems();
  CFavoriteCity* city = GetFavoritesList().GetAt(m_city);
  const CComPtr<IWeatherData> data = ForecastOf(city);
  // Days are grouped from the city's local time, or from the system time when m_city names no
  // favourite; m_days is rewritten on every fill.
  SYSTEMTIME start{};
  if (city)
    city->GetLocalTime(&start);
  else
    GetSystemTime(&start);
  GroupForecastByDay(start, m_days, data.Get());
  // An out-of-range day, for example one set through SetDay, falls back to day 0.
  if (m_day < 0 || m_day >= FORECAST_DAYS) m_day = 0;
  const CDayParts& day = m_days[m_day];

  HRESULT hr = AppendRow<CWeatherDetailsHeaderListItem>(list, [&](auto& row) { return row.Init(city, &day); });
  if (FAILED(hr)) return hr;
  if (m_day == 0) {
    hr = AppendRow<CWeatherCurrentDetailsListItem>(list, [&](auto& row) { return row.Init(city); });
    if (FAILED(hr)) return hr;
  }
  // A day without a forecast shows only the header, plus the current row on day 0.
  if (day.Count() == 0) return S_OK;
  for (int quarter = 0; quarter < DAY_QUARTERS; ++quarter) {
    IWeatherInfo* info = day.Quarter(quarter);
    INT32 value = 0;
    // A quarter gets a row only when it holds a condition or a temperature.
    if (!info || (!info->GetValue(KIND_CONDITION, 0, &value) && !info->GetValue(KIND_TEMPERATURE, 0, &value))) continue;
    hr = AppendRow<CWeatherDetailsPartListItem>(list, [&](auto& row) { return row.Init(&day, quarter); });
    if (FAILED(hr)) return hr;
  }
  // The provider row needs both a logos cache and a city. A failed Init only leaves the row out,
  // while a failed allocation fails the whole fill.
  if (m_logos && city) {
    auto* provider = new (std::nothrow) CWeatherProviderListItem;
    if (!provider) return E_FAIL;
    provider->AddRef();
    if (provider->Init(city->ChosenSource, m_logos) == S_OK) list->AddItem(provider);
    provider->Release();
  }
  return S_OK;
}
