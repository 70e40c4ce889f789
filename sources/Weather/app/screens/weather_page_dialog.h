// The Weather page: the program's main dialog, showing the followed city chosen by the user.
// The host window reaches its city selection through ISelectCity; the layout reads the city's
// texts by name through the dialog's data source.
#pragma once

#include "ISelectCity.h"
#include "dialog_with_controls.h"

class CWeatherPageDialog : public XmlLayouts::CDialogWithControls, public ISelectCity {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CDialogWithControls::AddRef(); }
  ULONG Release() override { return CDialogWithControls::Release(); }

  STDMETHOD(QueryService)(REFIID iid, void** out) override;

  // ISelectCity: a favourite by index, or by city identifier when `cityId` is not negative.
  STDMETHOD(Select)(int favouriteIndex, int cityId) override;
  STDMETHOD_(int, GetCurrentIndex)() override { return m_index; }

  // "CityName": the selected favourite's name, or a prompt when there is none.
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;

 private:
  int m_index = -1;
};
