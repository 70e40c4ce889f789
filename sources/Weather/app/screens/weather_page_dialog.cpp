#include "screens/weather_page_dialog.h"

#include "cities/favorites_list.h"
#include "localizer/localizer.h"

#include "com/com_query_interface.h"

HRESULT CWeatherPageDialog::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (qor::com::SameIid(iid, IID_ISelectCity)) {
    ISelectCity* select = this;
    select->AddRef();
    *out = select;
    return S_OK;
  }
  return CDialogWithControls::QueryInterface(iid, out);
}

HRESULT CWeatherPageDialog::QueryService(REFIID iid, void** out) {
  if (out && qor::com::SameIid(iid, IID_ISelectCity)) return QueryInterface(iid, out);
  return CDialogWithControls::QueryService(iid, out);
}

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
  if (favouriteIndex < 0 || favouriteIndex >= favourites.GetCount()) {
    m_index = favourites.GetCount() > 0 ? 0 : -1;
    return S_FALSE;
  }
  m_index = favouriteIndex;
  return S_OK;
}

HRESULT CWeatherPageDialog::GetString(LPCWSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (wcscmp(name, u"CityName") != 0) return CDialogWithControls::GetString(name, value);
  CFavoritesList& favourites = GetFavoritesList();
  if (m_index >= 0 && m_index < favourites.GetCount()) {
    *value = SysAllocString(favourites.GetAt(m_index)->GetName());
  } else {
    *value = SysAllocString(GetLocalizer().Translate(u"No city"));
  }
  return S_OK;
}
