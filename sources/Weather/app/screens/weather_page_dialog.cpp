/*
 * Runs the Weather page. It keeps the index of the shown favourite and fills the scroll list with
 * a header, a row for each following day that has forecast parts, and a provider row. It answers
 * the host's ISelectCity and IScrollListParent queries. Switching cities and opening details are
 * wrapped in two host messages: capture before the change and start after it. Zoom rectangles come
 * from the shared TransitionRectStack; the top one is read when details open and popped when the
 * page becomes active again. Layout commands, and custom events carried in the high word of the
 * event code, lead to other screens, refreshes or a reload.
 */
#include "screens/weather_page_dialog.h"

#include "cities/favorites_list.h"
#include "localizer/localizer.h"
#include "screen_facts.h"
#include "screens/rows/provider_row.h"
#include "screens/rows/weather_page_rows.h"
#include "screens/screen_services.h"
#include "screens/scroll_list_parent.h"
#include "screens/screen_openers.h"

#include "com/com_query_interface.h"

#include <win/window.h>

#include <cstdlib>

using namespace XmlLayouts;

namespace {

// Sent to the host window around a change of content: CAPTURE before it, and START after it with
// the transition kind as wParam and, for zooms, a pointer to a RECT as lParam.
enum : int { WM_TRANSITION_CAPTURE = WM_APP + 501, WM_TRANSITION_START = WM_APP + 502 };
enum : int { TRANSITION_NEXT = 3, TRANSITION_PREVIOUS = 4, TRANSITION_ZOOM_IN = 7, TRANSITION_ZOOM_OUT = 8 };

}  // namespace

// The favourites are loaded only when a manager with a window already exists; otherwise the list
// is left as it is.
CWeatherPageDialog::CWeatherPageDialog(IDialogManager* manager) : m_manager(manager) {
  HWND window = nullptr;
  if (manager && manager->GetWindow(&window) == S_OK && window) GetFavoritesList().Load();
}

CWeatherPageDialog::~CWeatherPageDialog() = default;

HRESULT CWeatherPageDialog::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // The ISelectCity pointer is the page itself, returned with its own reference; any other IID
  // goes to the base class.
  if (qor::com::SameIid(iid, IID_ISelectCity)) {
    ISelectCity* select = this;
    select->AddRef();
    *out = select;
    return S_OK;
  }
  return CDialogWithControls::QueryInterface(iid, out);
}

HRESULT CWeatherPageDialog::QueryService(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (qor::com::SameIid(iid, IID_ISelectCity)) return QueryInterface(iid, out);
  // Each query makes a new facility that holds the page.
  if (qor::com::SameIid(iid, IID_IScrollListParent)) return CScrollListParentFacility<CWeatherPageDialog>::Create(this, out);
  return CDialogWithControls::QueryService(iid, out);
}

// When cityId is not negative, only an exact id match moves the index; with no match the index
// stays and S_FALSE is returned. When it is negative, the index is wrapped through SetCurrentCity.
HRESULT CWeatherPageDialog::Select(int favouriteIndex, int cityId) {
  CFavoritesList& favourites = GetFavoritesList();
  if (cityId >= 0) {
    for (int i = 0; i < favourites.GetCount(); ++i)
      if (favourites.GetAt(i)->id == static_cast<DWORD>(cityId)) {
        m_index = i;
        return S_OK;
      }
    return S_FALSE;
  }
  SetCurrentCity(favouriteIndex);
  return S_OK;
}

void CWeatherPageDialog::SetCurrentCity(int index) {
  const int count = GetFavoritesList().GetCount();
  if (count <= 0) {
    m_index = 0;
    return;
  }
  while (index < 0) index += count;
  while (index >= count) index -= count;
  m_index = index;
}

HRESULT CWeatherPageDialog::GetInt(LPCWSTR name, int* value) {
  if (!value || !name) return E_POINTER;
  // Only the first six characters are compared, so any name with that prefix gets the panel-mode
  // answer.
  if (wcsncmp(name, u"Xperia", 6) == 0) {
    *value = ScreenServices().panelMode ? 1 : 0;
    return S_OK;
  }
  return CDialogWithControls::GetInt(name, value);
}

HRESULT CWeatherPageDialog::GetString(LPCWSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (wcscmp(name, u"CityName") != 0) return CDialogWithControls::GetString(name, value);
  const CFavoriteCity* city = GetFavoritesList().GetAt(m_index);
  *value = SysAllocString(city ? static_cast<LPCWSTR>(city->GetDisplayName()) : GetLocalizer().Translate(u"No city"));
  return S_OK;
}

HWND CWeatherPageDialog::HostWindow() const {
  HWND window = nullptr;
  if (m_manager && m_manager->GetWindow(&window) == S_OK) return window;
  return nullptr;
}

void CWeatherPageDialog::Reload() {
  if (m_manager) m_manager->OpenDialog(u"Weather", DIALOG_PUSH_REPLACE, this);
}

bool CWeatherPageDialog::SwitchCity(bool next) {
  const int count = GetFavoritesList().GetCount();
  // No wrapping here. With 3 favourites at index 2, "next" returns false and nothing is sent.
  if (next ? m_index + 1 >= count : m_index <= 0) return false;
  const HWND host = HostWindow();
  // The capture comes before the index change and reload, so it holds the old city.
  if (host) SendMessageW(host, WM_TRANSITION_CAPTURE, 0, 0);
  SetCurrentCity(m_index + (next ? 1 : -1));
  Reload();
  if (host) SendMessageW(host, WM_TRANSITION_START, next ? TRANSITION_NEXT : TRANSITION_PREVIOUS, 0);
  return true;
}

int CWeatherPageDialog::ClassifyFlick(int dx, int dy) {
  // A drag that is at least as vertical as it is horizontal is not a flick.
  if (std::abs(dy) >= std::abs(dx)) return 0;
  const auto facts = qor::layout::GetScreenFacts();
  // The threshold depends on the screen: 50 when wider than 400, 33 on a 320×320 screen, else 25.
  // On a 240-wide screen, dx = -40 passes 25 and gives TRANSITION_NEXT; on a 480-wide screen, dx =
  // 40 stays under 50 and gives 0.
  const int threshold = facts.width > 400 ? 50 : (facts.width == 320 && facts.height == 320 ? 33 : 25);
  if (std::abs(dx) <= threshold) return 0;
  return dx < 0 ? TRANSITION_NEXT : TRANSITION_PREVIOUS;
}

void CWeatherPageDialog::OpenDetails(int day) {
  // A zoom is decided before the details screen opens, from whether a rectangle is waiting.
  const bool zooms = !TransitionRectStack().empty();
  CComPtr<IDialogObject> details(NewDetailsDialog(m_manager.Get(), m_index, day));
  if (!details || !m_manager) return;
  const HWND host = HostWindow();
  if (zooms && host) SendMessageW(host, WM_TRANSITION_CAPTURE, 0, 0);
  m_manager->OpenDialog(u"WeatherDetails", DIALOG_PUSH_COVER, details.Get());
  if (zooms && host) {
    // The rectangle is copied so the pointer stays valid during SendMessageW; it is popped later,
    // on DIALOG_EVENT_ACTIVE_AGAIN.
    RECT rect = TransitionRectStack().back();
    SendMessageW(host, WM_TRANSITION_START, TRANSITION_ZOOM_IN, reinterpret_cast<LPARAM>(&rect));
  }
}

HRESULT CWeatherPageDialog::OnCommand(int command) {
  CFavoritesList& favourites = GetFavoritesList();
  CFavoriteCity* city = favourites.GetAt(m_index);
  switch (command) {
    case 4:
    case 5:
      // In panel mode these commands launch the options and refresh the page; otherwise they end
      // the message loop.
      if (ScreenServices().panelMode) {
        LaunchOptions();
        if (m_manager) m_manager->Refresh();
      } else {
        PostQuitMessage(0);
      }
      return S_OK;
    case 1001:
      if (city) OpenSourcesScreen(m_manager.Get(), city);
      return S_OK;
    case 1002:
      // With no favourites there is no list to open, so a city is added directly.
      if (favourites.GetCount() > 0) {
        OpenCityScreen(m_manager.Get());
      } else {
        AddCity();
        if (m_manager) m_manager->Refresh();
      }
      return S_OK;
    case 1003:
      if (city) {
        if (CCurrentWeatherCache* cache = ScreenServices().currentWeather) cache->Request(city->id);
        city->UpdateWeather(TRUE);
      }
      return S_OK;
    case 1004:
      OpenGlobeScreen(m_manager.Get(), city ? city->id : 0);
      return S_OK;
    // Accepted, with nothing to do.
    case 1005:
      return S_OK;
    default:
      return S_FALSE;
  }
}

HRESULT CWeatherPageDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  // A page built without a manager adopts the first one an event brings.
  if (info && info->manager && !m_manager) m_manager = info->manager;
  const HRESULT base = CDialogWithControls::OnEvent(info, code, parameter, record);
  CFavoritesList& favourites = GetFavoritesList();
  const HWND host = HostWindow();
  switch (code) {
    case DIALOG_EVENT_UNCOVERED:
      // Clamps the index when favourites were removed meanwhile; for example, with 2 favourites
      // left, index 2 becomes 1. With none left, the index stays.
      if (!TransitionRectStack().empty() && host) SendMessageW(host, WM_TRANSITION_CAPTURE, 0, 0);
      if (m_index >= favourites.GetCount() && favourites.GetCount() > 0) m_index = favourites.GetCount() - 1;
      return S_OK;
    case DIALOG_EVENT_ACTIVE_AGAIN:
      if (!TransitionRectStack().empty()) {
        RECT rect = TransitionRectStack().back();
        // Popped even without a host window, so the stack does not keep the rectangle.
        TransitionRectStack().pop_back();
        if (host) SendMessageW(host, WM_TRANSITION_START, TRANSITION_ZOOM_OUT, reinterpret_cast<LPARAM>(&rect));
      }
      return S_OK;
    case DIALOG_EVENT_PEN_DRAG: {
      auto* drag = static_cast<DIALOG_DRAG*>(record);
      // Flicks are judged only on release, and only with at least two favourites.
      if (!drag || !drag->released || favourites.GetCount() <= 1) return base;
      const int flick = ClassifyFlick(drag->current.x - drag->down.x, drag->current.y - drag->down.y);
      if (!flick) return base;
      // Keeps the release from also counting as a tap on a row.
      drag->cancelClick = TRUE;
      // Reported as handled even when SwitchCity stops at the first or last city.
      SwitchCity(flick == TRANSITION_NEXT);
      return S_OK;
    }
    case DIALOG_EVENT_KEY_DOWN:
      if (parameter == VK_LEFT || parameter == VK_RIGHT) {
        SwitchCity(parameter == VK_RIGHT);
        return S_OK;
      }
      return base;
    case DIALOG_EVENT_WINDOW_MESSAGE: {
      const auto* message = static_cast<const DIALOG_WINDOW_MESSAGE*>(record);
      if (message && message->message == WM_HELP) {
        ShowHelpTopic(u"city_screen");
        return S_OK;
      }
      return base;
    }
    case DIALOG_EVENT_COMMAND:
      // OnCommand's result replaces the base result, including its S_FALSE for unknown commands.
      return OnCommand(static_cast<int>(parameter));
    default:
      break;
  }
  // Custom events carry their kind in the high word of the code.
  switch (code >> 16) {
    case 103: {
      CFavoriteCity* city = favourites.GetAt(m_index);
      const CComPtr<IWeatherData> data = ForecastOf(city);
      // Reloads only when the finished request is the one behind the shown city's forecast.
      if (data && data->GetRequestId() == static_cast<INT32>(parameter)) Reload();
      return S_OK;
    }
    case 104:
      OpenDetails(static_cast<int>(parameter));
      return S_OK;
    case 105:
      // A parameter of 0 turns the header's updating state on; any other value turns it off.
      m_updating = parameter == 0;
      Reload();
      if (m_manager) m_manager->Invalidate(FALSE);
      return S_OK;
    case 109:
    case 110:
      Reload();
      return S_OK;
    default:
      return base;
  }
}

HRESULT CWeatherPageDialog::FillList(IListItemSink* list, LPARAM) {
  if (!list) return E_POINTER;
  // The list is cleared first, so a missing city leaves it empty.
  list->ClearItems();
  CFavoriteCity* city = GetFavoritesList().GetAt(m_index);
  if (!city) return S_OK;
  const CComPtr<IWeatherData> data = ForecastOf(city);
  SYSTEMTIME today{};
  city->GetLocalTime(&today);
  // m_days[0] goes into the header with today; the loop below starts at day 1 and skips days with
  // no parts.
  GroupForecastByDay(today, m_days, data.Get());

  auto* header = new (std::nothrow) CWeatherHeaderListItem;
  if (!header) return E_FAIL;
  // The page's own reference is dropped after AddItem, so the list holds the row; a row that fails
  // to initialise is freed here.
  header->AddRef();
  HRESULT hr = header->Init(city, m_days, m_updating);
  if (SUCCEEDED(hr)) list->AddItem(header);
  header->Release();
  if (FAILED(hr)) return hr;

  for (int day = 1; day < FORECAST_DAYS; ++day) {
    if (m_days[day].Count() == 0) continue;
    auto* row = new (std::nothrow) CWeatherDayListItem;
    if (!row) return E_FAIL;
    row->AddRef();
    hr = row->SetDay(m_days, day);
    if (SUCCEEDED(hr)) list->AddItem(row);
    row->Release();
    if (FAILED(hr)) return hr;
  }

  auto* provider = new (std::nothrow) CWeatherProviderListItem;
  if (!provider) return E_FAIL;
  provider->AddRef();
  // A provider row that fails to initialise is left out without failing the fill.
  if (provider->Init(city->ChosenSource, ScreenServices().providerLogos) == S_OK) list->AddItem(provider);
  provider->Release();
  return S_OK;
}
