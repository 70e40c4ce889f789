// The City screen: the favourites in their order, each a "CityName" row, with a menu per city to
// show it, make it the start city, move it, remove it or choose its sources; commands to add a
// city, update all of them and open the options program. It keeps the start city and the city
// the Weather page shows pointing at the same cities while the list changes under them.
#pragma once

#include "dialog_with_controls.h"

class CFavoriteCity;

// {78DE6C63-842E-48D9-942C-BE15E9D4A9F9}
DEFINE_GUID(IID_ICityData, 0x78DE6C63, 0x842E, 0x48D9, 0x94, 0x2C, 0xBE, 0x15, 0xE9, 0xD4, 0xA9, 0xF9);

// The first favourite, for layouts that ask a dialog for a city: the one that was first when it
// was asked for, null once that city is no longer followed.
struct ICityData : public IUnknown {
  virtual CFavoriteCity* GetCity() = 0;  // 3
};

class CCityDialog : public XmlLayouts::CDialogWithControls {
 public:
  CCityDialog();

  STDMETHOD(QueryService)(REFIID iid, void** out) override;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  // "StartupCity", "CityCount".
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;
  // "Dlg:MainCity": "Empty", "Yes" for the first row, else "No"; "Dlg:LastCity" the same for the
  // last row.
  STDMETHOD(GetString)(LPCWSTR name, BSTR* value) override;

  int GetSelectedRow() const { return m_selected; }

 protected:
  ~CCityDialog() override;

 private:
  HRESULT OnCommand(IDialogManager* manager, int command, LPARAM extra);
  void ShowSelectedCity(IDialogManager* manager);
  void SyncCurrentCity();

  int m_selected = 0;
  bool m_updating = false;
};
