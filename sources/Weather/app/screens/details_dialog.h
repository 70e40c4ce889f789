// The details screen: one forecast day of one favourite as a list (the city and date, today's
// observation, the day's quarters, the provider). Left and right (keys or flicks) move to the
// previous or next day that has a forecast.
#pragma once

#include "IScrollListParent.h"
#include "dialog_with_controls.h"
#include "forecast/day_parts.h"

class CWeatherProviderLogosCache;

class CWeatherDetailsDialog : public XmlLayouts::CDialogWithControls {
 public:
  CWeatherDetailsDialog(IDialogManager* manager, CWeatherProviderLogosCache* logos);

  STDMETHOD(QueryService)(REFIID iid, void** out) override;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  // Phase 1: the "ListForm" plugin shows the list layout when it shows nothing yet.
  STDMETHOD(OnLayoutPhase)(const DIALOG_OBJECT_INFO* info, int phase) override;

  void SetCity(int index) { m_city = index; }
  void SetDay(int day) { m_day = day; }
  int GetDay() const { return m_day; }
  HRESULT FillList(IListItemSink* list, LPARAM extra);
  // Moves to the next (or previous) day with a forecast; false when there is none that way.
  bool SwitchDay(bool next);

 protected:
  ~CWeatherDetailsDialog() override;

 private:
  void Reload();
  HWND HostWindow() const;

  CComPtr<IDialogManager> m_manager;
  CWeatherProviderLogosCache* m_logos;
  CDayParts m_days[FORECAST_DAYS];
  int m_city = 0;
  int m_day = 0;
};
