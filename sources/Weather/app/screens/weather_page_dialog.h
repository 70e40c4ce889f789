// The Weather page: the program's main dialog, showing one followed city at a time (a header
// with today and the current weather, a row per following day, the provider), switching cities
// by keys and flicks, and opening the other screens. The host window reaches its city through
// ISelectCity.
#pragma once

#include "ISelectCity.h"
#include "IScrollListParent.h"
#include "dialog_with_controls.h"
#include "forecast/day_parts.h"

class CWeatherPageDialog : public XmlLayouts::CDialogWithControls, public ISelectCity {
 public:
  // `manager` may be null until the host exists; the page then takes it from each event.
  explicit CWeatherPageDialog(IDialogManager* manager = nullptr);

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return CDialogWithControls::AddRef(); }
  ULONG Release() override { return CDialogWithControls::Release(); }

  STDMETHOD(QueryService)(REFIID iid, void** out) override;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;

  // ISelectCity: a favourite by index, or by city identifier when `cityId` is not negative.
  STDMETHOD(Select)(int favouriteIndex, int cityId) override;
  STDMETHOD_(int, GetCurrentIndex)() override { return m_index; }

  // "Xperia..." answers whether the program runs in a phone's panel.
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;
  // "CityName": the shown favourite's name, or a prompt when there is none.
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;

  // Wraps the index into the favourites (-1 is the last); 0 when there are none. No redraw.
  void SetCurrentCity(int index);
  int GetCurrentCity() const { return m_index; }
  HRESULT FillList(IListItemSink* list, LPARAM extra);
  // Opens the page again, its rows filled anew.
  void Reload();

  // 3 for a leftward flick, 4 for a rightward one, 0 for none; marks the drag as taken.
  static int ClassifyFlick(int dx, int dy);

 protected:
  ~CWeatherPageDialog() override;

 private:
  bool SwitchCity(bool next);
  void OpenDetails(int day);
  HRESULT OnCommand(int command);

  IDialogManager* Manager() const { return m_manager.Get(); }
  HWND HostWindow() const;

  bool m_updating = false;
  CComPtr<IDialogManager> m_manager;
  CDayParts m_days[FORECAST_DAYS];
  int m_index = 0;
};
