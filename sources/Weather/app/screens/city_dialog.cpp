#include "screens/city_dialog.h"

#include "IDialogManager.h"
#include "ISelectCity.h"
#include "addcity/edit_custom_city_dialog.h"
#include "com/com_ptr.h"
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "config/client_config.h"
#include "localizer/localizer.h"
#include "screens/screen_openers.h"
#include "screens/screen_services.h"

#include "com/com_query_interface.h"
#include "com/com_ref_count.h"
#include "component/program_links.h"

#include <win/message_box.h>
#include <win/window.h>

using namespace XmlLayouts;

namespace {

// Lives as long as its caller holds it, which may be past a reading of the favourites that drops
// the city: it keeps the city's identifier and answers null once the city is no longer followed.
class CCityData : public CComRefCount<CComQueryInterface<ICityData, IID_ICityData>> {
 public:
  explicit CCityData(const CFavoriteCity* city) : m_cityId(city ? city->id : 0) {}
  CFavoriteCity* GetCity() override { return GetFavoritesList().FindById(m_cityId); }

 private:
  DWORD m_cityId;
};

CComPtr<ISelectCity> PageSelection() {
  CComPtr<ISelectCity> select;
  if (IDialogObject* page = ScreenServices().mainDialog) page->QueryService(IID_ISelectCity, select.OutVoid());
  return select;
}

int StartCityIndex() { return static_cast<int>(GetClientConfig().m_dwCurrentCityIndex); }

// Runs a change of the favourites and then points the start city (the setting) and the Weather
// page's city at where those cities went; a city that went gives `missing`.
template <class TChange>
void KeepCurrentCitiesStable(TChange&& change, int missing) {
  CFavoritesList& favourites = GetFavoritesList();
  const CComPtr<ISelectCity> page = PageSelection();
  // Cities are known by their identifiers: the change may read the favourites again (a custom
  // city edited from the Add City sheet), which makes new objects of them.
  auto idAt = [&](int index) {
    const CFavoriteCity* city = favourites.GetAt(index);
    return city ? city->id : 0;
  };
  const DWORD main = idAt(StartCityIndex());
  const DWORD shown = page ? idAt(page->GetCurrentIndex()) : 0;
  change();
  // a city that is gone (or was not there) is found nowhere: -1, or `missing`
  auto place = [&](DWORD id) {
    const CFavoriteCity* city = id ? favourites.FindById(id) : nullptr;
    const int at = city ? favourites.IndexOf(city) : -1;
    return at < 0 ? missing : at;
  };
  GetClientConfig().SetCurrentCityIndex(static_cast<DWORD>(place(main)));
  if (page) page->Select(place(shown), -1);
}

}  // namespace

CCityDialog::CCityDialog() = default;
CCityDialog::~CCityDialog() = default;

HRESULT CCityDialog::QueryService(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (qor::com::SameIid(iid, IID_ICityData)) {
    *out = nullptr;
    auto* data = new (std::nothrow) CCityData(GetFavoritesList().GetAt(0));
    if (!data) return E_FAIL;
    return data->QueryInterface(IID_ICityData, out);
  }
  return CDialogWithControls::QueryService(iid, out);
}

HRESULT CCityDialog::GetInt(LPCWSTR name, int* value) {
  if (!name || !value) return E_POINTER;
  const int count = GetFavoritesList().GetCount();
  if (_wcsicmp(name, u"StartupCity") == 0) {
    *value = count > 0 ? StartCityIndex() : -1;
    return S_OK;
  }
  if (_wcsicmp(name, u"CityCount") == 0) {
    *value = count;
    return S_OK;
  }
  return CDialogWithControls::GetInt(name, value);
}

HRESULT CCityDialog::GetString(LPCWSTR name, BSTR* value) {
  if (!name || !value) return E_POINTER;
  *value = nullptr;
  const int count = GetFavoritesList().GetCount();
  LPCWSTR answer = nullptr;
  if (_wcsicmp(name, u"Dlg:MainCity") == 0) {
    answer = count == 0 ? u"Empty" : m_selected == 0 ? u"Yes" : u"No";
  } else if (_wcsicmp(name, u"Dlg:LastCity") == 0) {
    // the city menu leaves out "Move down" on the last row, where the move would do nothing
    answer = count == 0 ? u"Empty" : m_selected == count - 1 ? u"Yes" : u"No";
  } else {
    return CDialogWithControls::GetString(name, value);
  }
  *value = SysAllocString(answer);
  return S_OK;
}

void CCityDialog::SyncCurrentCity() { Values().SetInt(u"CurrentCity", static_cast<UINT>(StartCityIndex())); }

void CCityDialog::ShowSelectedCity(IDialogManager* manager) {
  if (const CComPtr<ISelectCity> page = PageSelection()) page->Select(m_selected, -1);
  if (manager) manager->CloseDialog();
}

HRESULT CCityDialog::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  CDialogWithControls::OnEvent(info, code, parameter, record);
  IDialogManager* manager = info ? info->manager : nullptr;
  switch (code) {
    case DIALOG_EVENT_TOP:
    case DIALOG_EVENT_ACTIVE_AGAIN:
    case DIALOG_EVENT_WINDOW_ACTIVATED:
      SyncCurrentCity();
      return S_FALSE;
    case DIALOG_EVENT_CLOSED:
      if (HWND window = ScreenServices().mainWindow) PostMessageW(window, WM_COMMAND, 109, m_selected);
      return S_FALSE;
    case DIALOG_EVENT_WINDOW_MESSAGE: {
      const auto* message = static_cast<const DIALOG_WINDOW_MESSAGE*>(record);
      if (!message || message->message != WM_HELP) return S_FALSE;
      ShowHelpTopic(u"cities_list");
      return S_OK;
    }
    case DIALOG_EVENT_COMMAND:
      return OnCommand(manager, static_cast<int>(parameter), reinterpret_cast<LPARAM>(record));
    default:
      break;
  }
  if ((code >> 16) == 103) {
    if (manager) manager->Invalidate(FALSE);
  } else if ((code >> 16) == 105) {
    m_updating = parameter == 0;
    if (manager) manager->Invalidate(FALSE);
  }
  return S_FALSE;
}

HRESULT CCityDialog::OnCommand(IDialogManager* manager, int command, LPARAM extra) {
  CFavoritesList& favourites = GetFavoritesList();
  // the menu is an overlay above this screen: closing it leaves the screen
  auto closeMenu = [manager] {
    if (manager) manager->CloseDialog();
  };
  switch (command) {
    case IDOK:  // the Done button
      if (manager) manager->CloseDialog();
      return S_OK;
    case 1000:
      return S_OK;
    case 1001:
      LaunchOptions();
      if (manager) manager->Refresh();
      return S_OK;
    case 1003:
      if (IWeatherServer* server = GetWeatherGlobals().GetWeatherServer()) server->UpdateAll(0);
      return S_OK;
    case 1050:
    case 1060:
      closeMenu();
      KeepCurrentCitiesStable([&] { command == 1050 ? favourites.MoveUp(m_selected) : favourites.MoveDown(m_selected); }, -1);
      if (manager) manager->Refresh();
      return S_OK;
    case 2000:
      KeepCurrentCitiesStable([] { AddCity(); }, 0);
      if (manager) manager->Refresh();
      return S_OK;
    case 2010: {
      closeMenu();
      CFavoriteCity* city = favourites.GetAt(m_selected);
      if (!city) return S_OK;
      const DWORD cityId = city->id;
      CString question;
      question.Format(GetLocalizer().Translate(u"Are you sure you want to remove city \"%s\" from your favorites list?"),
                      static_cast<LPCWSTR>(city->GetName()));
      if (MessageBoxW(ScreenServices().mainWindow, question, u"QOR Weather", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return S_OK;
      // The favourites may have been read again while the question was shown: the city asked
      // about is the one removed.
      city = favourites.FindById(cityId);
      if (!city) return S_OK;
      m_selected = favourites.IndexOf(city);
      // The service stops fetching a city nobody follows any more.
      if (IWeatherServer* server = GetWeatherGlobals().GetWeatherServer()) {
        for (DWORD cursor = city->GetSources().GetStartPosition(); cursor;) {
          const auto* entry = city->GetSources().NextEntry(cursor);
          if (entry && entry->value.RequestID) server->RemoveRequest(static_cast<INT32>(entry->value.RequestID));
        }
      }
      KeepCurrentCitiesStable([&] { favourites.Remove(m_selected); }, -1);
      if (manager) manager->Refresh();
      if (HWND today = GetTodayWindow()) PostMessageW(today, WM_USER + 5, 1, 0);
      return S_OK;
    }
    case 2020:
      Values().SetInt(u"CurrentCity", static_cast<UINT>(m_selected));
      GetClientConfig().SetCurrentCityIndex(static_cast<DWORD>(m_selected));
      closeMenu();
      return S_OK;
    case 2030:
      closeMenu();
      ShowSelectedCity(manager);
      return S_OK;
    case 2031:
      m_selected = static_cast<int>(extra);
      ShowSelectedCity(manager);
      return S_OK;
    case 2070:
      EditFavourite(m_selected);
      closeMenu();
      if (manager) manager->Refresh();
      return S_OK;
    case 2080:
      closeMenu();
      if (CFavoriteCity* city = favourites.GetAt(m_selected)) OpenSourcesScreen(manager, city);
      return S_OK;
    case 3000:
      m_selected = static_cast<int>(extra);
      if (manager) manager->OpenDialog(u"CityMenu", DIALOG_PUSH_OVERLAY, this);
      return S_OK;
    default:
      return S_FALSE;
  }
}
