// The weather-sources screen of one favourite: up to ten of the service's sources, each shown
// as used, unused or the city's default, with a menu per source to make it the default, use it,
// stop using it or edit the city code it is given. The favourite's sources and its requests are
// brought up to date once, when the screen itself closes.
#pragma once

#include "dialog_with_controls.h"

#include <win/cstring.h>

class CFavoriteCity;
struct IWeatherSourceManager;

class CWeatherSourcesDialog : public XmlLayouts::CDialogWithControls {
 public:
  enum : int { MAX_SOURCES = 10, FIRST_ROW_CONTROL = 5000 };
  enum : int { COMMAND_MENU = 3000, COMMAND_MAKE_DEFAULT = 4010, COMMAND_USE = 4020, COMMAND_DONT_USE = 4030, COMMAND_EDIT_CODE = 4040 };

  // The favourite stays the caller's; one that is not in the favourites list must outlive the
  // screen.
  explicit CWeatherSourcesDialog(CFavoriteCity* favourite);

  // The source rows leave their selection to their plugins (which show only the listed rows).
  STDMETHOD(GetSelectionType)(const DIALOG_OBJECT_INFO* info, int mode, int* type) override;
  // A held source row opens its menu.
  STDMETHOD(OnClick)(const DIALOG_OBJECT_INFO* info, const POINT* point, BOOL* handled, int flag) override;
  // A tapped source row becomes the default, and the screen closes.
  STDMETHOD(OnActivate)(const DIALOG_OBJECT_INFO* info, const POINT* point) override;
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  // "WS_Count" and "WSIsUsed".
  STDMETHOD(GetInt)(LPCWSTR name, int* value) override;

  // "SourceInfo%d" of every row from the favourite's current choice.
  void RefreshSourceInfo();
  void OnSourceCommand(int row, int command);

  int GetCount() const { return m_count; }
  int GetSelectedRow() const { return m_selected; }
  DWORD GetDefaultSource() const { return m_default; }
  DWORD GetSourceId(int row) const { return row >= 0 && row < m_count ? m_entries[row].id : 0; }

 protected:
  ~CWeatherSourcesDialog() override;

 private:
  struct ENTRY {
    DWORD id = 0;
    BOOL usedAtOpen = FALSE;
    CString codeAtOpen;
  };

  int RowOfControl(const DIALOG_OBJECT_INFO* info) const;
  void OnControlClick(IDialogManager* manager, int row);
  // The favourite's code for the source, else one built for the source's location type.
  CString CodeFor(DWORD sourceId, int codeType);
  void Commit();

  CFavoriteCity* Favourite() const;

  CFavoriteCity* m_favourite;  // as given; used only when it is not one of the favourites list
  DWORD m_cityId;
  bool m_listed;
  int m_count = 0;
  int m_selected = 0;
  DWORD m_default = 0;
  ENTRY m_entries[MAX_SOURCES];
  IWeatherSourceManager* m_manager = nullptr;  // the service's singleton
  bool m_menuOpen = false;
};
