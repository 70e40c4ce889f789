// A favourite: a city record plus, per weather source that serves it, the city code for that
// source and the service's request for it.
#pragma once

#include "cities/qor_city.h"
#include "com/com_ptr.h"
#include "interfaces/IWeatherData.h"
#include "maps/scalar_map.h"

// Guards the order of the favourites and their keys; taken before "QorCity".
#define FAVORITES_LIST_MUTEX u"NimbraFavoritesList"

struct SOURCE_INFO {
  BOOL Checked = FALSE;  // the source is used for the city
  DWORD RequestID = 0;   // the service's request, 0 = none
  CString CityCode;      // trimmed of blanks, tabs, CR and LF
};

class CFavoriteCity : public CQorCity {
 public:
  CFavoriteCity();
  ~CFavoriteCity() override;

  // The city values, then the label, the chosen source and the sources the service knows;
  // stale source keys are deleted.
  BOOL Save(HKEY parent) override;
  // FALSE when the city has no source that is checked and known to the service.
  BOOL Load(HKEY parent, DWORD id) override;

  // Open the cities key (creating it to save) and Save or Load with it.
  BOOL SaveToRegistry();
  BOOL LoadFromRegistry(DWORD id);

  // Source 0 means the chosen source.
  SOURCE_INFO* FindSource(DWORD sourceId);
  BOOL IsSourceChecked(DWORD sourceId);
  CString GetCityCode(DWORD sourceId);
  // FALSE when the service does not know the source.
  BOOL SetSource(DWORD sourceId, BOOL checked, LPCWSTR code);
  void ClearSources() { m_sources.RemoveAll(); }
  // The service's stored data of that source's request, or null. The caller holds a reference
  // of its own: the service's thread may store a newer forecast meanwhile.
  CComPtr<IWeatherData> GetWeatherData(DWORD sourceId);
  // Registers a request for every checked source with a code and removes the requests of the
  // others; stops at the first refusal without saving.
  BOOL SendRequests();
  BOOL UpdateWeather(BOOL dueOnly);

  CString GetDisplayName() const { return Label.IsEmpty() ? Name : Label; }
  // A text equal to the city's name is stored as no label.
  void SetLabel(LPCWSTR text);

  CScalarMap<DWORD, SOURCE_INFO>& GetSources() { return m_sources; }

  DWORD ChosenSource;
  CString Label;

 private:
  CScalarMap<DWORD, SOURCE_INFO> m_sources;
};
